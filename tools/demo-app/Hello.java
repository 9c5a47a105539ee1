import java.util.Arrays;

/** The demo application: shows what the launcher handed to the JVM. */
public class Hello {
    public static void main(String[] args) {
        System.out.println("Hello from " + System.getProperty("java.vm.name") + " "
                + System.getProperty("java.version"));
        System.out.println("arguments:         " + Arrays.toString(args));
        System.out.println("java.class.path:   " + System.getProperty("java.class.path"));
        System.out.println("java.library.path: " + System.getProperty("java.library.path"));
        System.out.println("working directory: " + System.getProperty("user.dir"));
        System.out.println("UserHome:          " + System.getProperty("UserHome"));
        System.out.println("CachesDirectory:   " + System.getProperty("CachesDirectory"));
        System.out.println("demo.greeting:     " + System.getProperty("demo.greeting"));
        System.out.println("heap limit:        " + Runtime.getRuntime().maxMemory() / (1024 * 1024) + " MiB");
    }
}
