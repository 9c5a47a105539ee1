// Prints what the Java program received, one item per line, each value as the hex of
// its UTF-8 bytes so that spaces and non-ASCII characters show exactly:
//   arg <hex>              each argument, in order
//   property <name> <hex>  java.class.path, java.library.path, every launch-context
//                          property, and the names listed in LAUNCH_REPORT_PROPERTIES
//                          (comma list); "property <name>" alone when it is not set
//   cwd <hex>              the current directory
//   env <name> <hex>       each variable listed in LAUNCH_REPORT_ENV (comma list);
//                          "env <name>" alone when it is not set
// With LAUNCH_REPORT_ALL_ENV set it also prints
//   envname <hex>          the name of each variable of its environment
//   childenvname <hex>     the name of each variable a child process (env) receives
//   fd <hex>               what each of its open descriptors refers to
// An argument --exit-status=N makes it end with System.exit(N); --throw makes main
// throw.
import java.io.BufferedReader;
import java.io.File;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public class LaunchReport {
    private static final String[] PROPERTIES = {
        "java.class.path",
        "java.library.path",
        "LibraryDirectory",
        "DocumentsDirectory",
        "ApplicationSupportDirectory",
        "CachesDirectory",
        "ApplicationDirectory",
        "AutosavedInformationDirectory",
        "DesktopDirectory",
        "DownloadsDirectory",
        "MoviesDirectory",
        "MusicDirectory",
        "PicturesDirectory",
        "SharedPublicDirectory",
        "SystemLibraryDirectory",
        "SystemApplicationSupportDirectory",
        "SystemCachesDirectory",
        "SystemApplicationDirectory",
        "SystemUserDirectory",
        "UserHome",
        "SandboxEnabled",
        "LaunchModifierFlags",
        "LaunchModifierFlagCapsLock",
        "LaunchModifierFlagShift",
        "LaunchModifierFlagControl",
        "LaunchModifierFlagOption",
        "LaunchModifierFlagCommand",
        "LaunchModifierFlagNumericPad",
        "LaunchModifierFlagHelp",
        "LaunchModifierFlagFunction",
    };

    private static String hex(String text) {
        StringBuilder out = new StringBuilder();
        for (byte b : text.getBytes(StandardCharsets.UTF_8))
            out.append(String.format("%02x", b & 0xff));
        return out.toString();
    }

    private static void item(StringBuilder out, String label, String value) {
        out.append(label);
        if (value != null)
            out.append(' ').append(hex(value));
        out.append('\n');
    }

    private static List<String> listed(String variable) {
        String value = System.getenv(variable);
        List<String> names = new ArrayList<>();
        if (value != null)
            for (String name : value.split(","))
                if (!name.isEmpty())
                    names.add(name);
        return names;
    }

    private static void reportWholeEnvironment(StringBuilder out) {
        for (String name : System.getenv().keySet())
            item(out, "envname", name);
        try {
            Process child = new ProcessBuilder("env", "-0").redirectErrorStream(true).start();
            byte[] bytes = child.getInputStream().readAllBytes();
            child.waitFor();
            for (String entry : new String(bytes, StandardCharsets.UTF_8).split("\0"))
                if (entry.indexOf('=') > 0)
                    item(out, "childenvname", entry.substring(0, entry.indexOf('=')));
            File[] descriptors = new File("/proc/self/fd").listFiles();
            if (descriptors != null)
                for (File fd : descriptors)
                    try {
                        item(out, "fd", Files.readSymbolicLink(fd.toPath()).toString());
                    } catch (Exception gone) {
                        // the folder's own descriptor, closed by now
                    }
        } catch (Exception e) {
            throw new IllegalStateException(e);
        }
    }

    public static void main(String[] args) {
        StringBuilder out = new StringBuilder();
        Integer exitStatus = null;
        boolean fail = false;
        for (String arg : args) {
            item(out, "arg", arg);
            if (arg.startsWith("--exit-status="))
                exitStatus = Integer.valueOf(arg.substring("--exit-status=".length()));
            else if (arg.equals("--throw"))
                fail = true;
        }
        List<String> properties = new ArrayList<>(Arrays.asList(PROPERTIES));
        properties.addAll(listed("LAUNCH_REPORT_PROPERTIES"));
        for (String name : properties)
            item(out, "property " + name, System.getProperty(name));
        item(out, "cwd", System.getProperty("user.dir"));
        for (String name : listed("LAUNCH_REPORT_ENV"))
            item(out, "env " + name, System.getenv(name));
        if (System.getenv("LAUNCH_REPORT_ALL_ENV") != null)
            reportWholeEnvironment(out);
        System.out.print(out);
        System.out.flush();
        if (fail)
            throw new IllegalStateException("asked to fail");
        if (exitStatus != null)
            System.exit(exitStatus);
    }
}
