import java.net.URI;
import java.nio.ByteBuffer;
import java.nio.charset.Charset;
import java.nio.file.FileSystem;
import java.nio.file.FileSystems;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.KeyStore;
import java.time.LocalDate;
import java.time.format.DateTimeFormatter;
import java.util.Locale;
import java.util.Map;
import javax.net.ssl.KeyManagerFactory;
import javax.net.ssl.SSLContext;
import javax.net.ssl.SSLEngine;
import javax.net.ssl.SSLEngineResult.HandshakeStatus;
import javax.net.ssl.TrustManagerFactory;

// What an ordinary desktop application does with modules it loads as services: a TLS
// handshake with an elliptic-curve key (in memory, between two SSLEngines), a date in
// German, a character set outside java.base and a zip file system. Prints one line per
// piece of work, and nothing else on standard output.
//
//   DesktopWork KEYSTORE.p12 PASSWORD WORK_FOLDER [--wait]
public class DesktopWork {
    public static void main(String[] args) throws Exception {
        System.out.println("tls: " + handshake(Path.of(args[0]), args[1].toCharArray()));
        System.out.println("date: " + DateTimeFormatter.ofPattern("EEEE, d. MMMM yyyy", Locale.GERMAN)
                .format(LocalDate.of(2026, 12, 31)));
        System.out.println("charset: " + Charset.isSupported("Big5"));
        System.out.println("zip: " + zipRoundTrip(Path.of(args[2], "work.zip")));
        if (args.length > 3 && args[3].equals("--wait"))
            Thread.sleep(Long.MAX_VALUE);
    }

    static String handshake(Path keystore, char[] password) throws Exception {
        KeyStore keys = KeyStore.getInstance("PKCS12");
        try (var in = Files.newInputStream(keystore)) {
            keys.load(in, password);
        }
        KeyManagerFactory keyManagers = KeyManagerFactory.getInstance("PKIX");
        keyManagers.init(keys, password);
        TrustManagerFactory trustManagers = TrustManagerFactory.getInstance("PKIX");
        trustManagers.init(keys);
        SSLContext context = SSLContext.getInstance("TLSv1.3");
        context.init(keyManagers.getKeyManagers(), trustManagers.getTrustManagers(), null);

        SSLEngine client = context.createSSLEngine("localhost", 443);
        client.setUseClientMode(true);
        SSLEngine server = context.createSSLEngine();
        server.setUseClientMode(false);
        int size = 1 << 17;
        ByteBuffer toServer = ByteBuffer.allocate(size), toClient = ByteBuffer.allocate(size);
        ByteBuffer clientIn = ByteBuffer.allocate(size), serverIn = ByteBuffer.allocate(size);
        ByteBuffer message = ByteBuffer.wrap("hello over TLS".getBytes("UTF-8"));
        client.beginHandshake();
        server.beginHandshake();
        for (int round = 0; round < 100; ++round) {
            client.wrap(finished(client) ? message : ByteBuffer.allocate(0), toServer);
            server.wrap(ByteBuffer.allocate(0), toClient);
            runTasks(client);
            runTasks(server);
            toServer.flip();
            toClient.flip();
            server.unwrap(toServer, serverIn);
            client.unwrap(toClient, clientIn);
            toServer.compact();
            toClient.compact();
            runTasks(client);
            runTasks(server);
            if (serverIn.position() > 0) {
                serverIn.flip();
                String text = new String(serverIn.array(), 0, serverIn.limit(), "UTF-8");
                return text + ", " + client.getSession().getProtocol() + " with an "
                        + keys.getCertificate("self").getPublicKey().getAlgorithm() + " key";
            }
        }
        return "no handshake";
    }

    static boolean finished(SSLEngine engine) {
        HandshakeStatus status = engine.getHandshakeStatus();
        return status == HandshakeStatus.NOT_HANDSHAKING || status == HandshakeStatus.FINISHED;
    }

    static void runTasks(SSLEngine engine) {
        Runnable task;
        while ((task = engine.getDelegatedTask()) != null)
            task.run();
    }

    static String zipRoundTrip(Path zip) throws Exception {
        URI uri = URI.create("jar:" + zip.toUri());
        try (FileSystem fs = FileSystems.newFileSystem(uri, Map.of("create", "true"))) {
            Files.writeString(fs.getPath("inside.txt"), "kept in a zip");
        }
        try (FileSystem fs = FileSystems.newFileSystem(zip)) {
            return Files.readString(fs.getPath("inside.txt"));
        }
    }
}
