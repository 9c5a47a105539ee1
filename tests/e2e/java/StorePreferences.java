// Stores preferences the way an application does, through java.util.prefs: each
// group of three arguments is a node path, a key and a value, put into the user tree
// and flushed to the store before the program ends.
//   java StorePreferences /com/example/viewer/JVMOptions -Xmx -Xmx512m ...
import java.util.prefs.Preferences;

public class StorePreferences {
    public static void main(String[] args) throws Exception {
        if (args.length % 3 != 0)
            throw new IllegalArgumentException("expected node, key, value triples");
        for (int i = 0; i < args.length; i += 3) {
            Preferences node = Preferences.userRoot().node(args[i]);
            node.put(args[i + 1], args[i + 2]);
            node.flush();
        }
    }
}
