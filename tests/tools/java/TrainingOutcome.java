// An application whose training run fails in the way its one argument names, having
// written to both of its outputs first.
public class TrainingOutcome {
    public static void main(String[] args) throws Exception {
        for (int line = 1; line <= 30; ++line)
            System.out.println("output line " + line);
        System.err.println("error line 1");
        System.err.println("error line 2");
        switch (args[0]) {
        case "status":
            System.exit(3);
        case "chatty": {
            // Megabytes of one line, then a last word on each output.
            StringBuilder line = new StringBuilder();
            for (int i = 0; i < 1 << 20; ++i)
                line.append("chatter ");
            for (int i = 0; i < 8; ++i)
                System.out.print(line);
            System.out.println();
            System.out.println("the last word of standard output");
            System.err.println("the last word of standard error");
            System.exit(4);
        }
        case "exception":
            throw new IllegalStateException("no file to work on");
        case "window":
            new java.awt.Frame("needs a display").setVisible(true);
            System.exit(0);
        default:
            System.exit(0);
        }
    }
}
