package javax.activation;

public class DataHandler {}
