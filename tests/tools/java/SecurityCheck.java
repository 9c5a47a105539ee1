import java.io.FileInputStream;
import java.nio.file.Path;
import java.security.KeyStore;
import java.security.Security;
import javax.net.ssl.SSLContext;

// What an application's first TLS connection needs of its runtime: the security
// configuration (java.security), the providers it names, the trusted certificates and
// a TLS context. Prints one line each, or fails with the runtime's own exception.
public class SecurityCheck {
    public static void main(String[] args) throws Exception {
        System.out.println("providers: " + Security.getProviders().length);
        Path cacerts = Path.of(System.getProperty("java.home"), "lib", "security", "cacerts");
        KeyStore store = KeyStore.getInstance(KeyStore.getDefaultType());
        try (FileInputStream in = new FileInputStream(cacerts.toFile())) {
            store.load(in, null);
        }
        System.out.println("trusted certificates: " + store.size());
        SSLContext context = SSLContext.getDefault();
        System.out.println("tls: " + context.getProtocol() + " " +
                           context.getSupportedSSLParameters().getProtocols().length);
    }
}
