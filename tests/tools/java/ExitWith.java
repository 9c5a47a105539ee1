// Ends with the exit status its one argument names, as an application that calls
// System.exit does.
public class ExitWith {
    public static void main(String[] args) {
        System.exit(Integer.parseInt(args[0]));
    }
}
