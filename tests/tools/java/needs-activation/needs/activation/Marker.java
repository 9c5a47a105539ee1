package needs.activation;

public class Marker {}
