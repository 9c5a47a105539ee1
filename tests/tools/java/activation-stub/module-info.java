// Stands in for java.activation only while needs-activation is compiled.
module java.activation {
    exports javax.activation;
}
