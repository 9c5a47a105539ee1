// A command-line tool whose two commands load classes of their own: "dates" its
// DateCommand, "words" its WordCommand. Prints the command's one line, and nothing else
// on standard output.
public class TwoCommands {
    public static void main(String[] args) {
        switch (args[0]) {
        case "dates":
            System.out.println(DateCommand.run());
            break;
        case "words":
            System.out.println(WordCommand.run());
            break;
        default:
            throw new IllegalArgumentException("no command " + args[0]);
        }
    }
}

class DateCommand {
    static String run() {
        return "dates: " + java.time.LocalDate.of(2026, 12, 31).plusDays(1);
    }
}

class WordCommand {
    static String run() {
        java.util.TreeMap<String, Integer> counts = new java.util.TreeMap<>();
        for (String word : "to be or not to be".split(" "))
            counts.merge(word, 1, Integer::sum);
        return "words: " + counts;
    }
}
