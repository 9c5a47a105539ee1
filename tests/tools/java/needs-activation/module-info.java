// A module that requires one no JDK since Java 11 provides, as an old jar of a real
// application does.
module needs.activation {
    requires java.activation;
}
