// Test application whose types are listed in the order Main, Entryprogram,
// AppProgram, Program: only AppProgram may be bound. Each type records its
// own name with every call it gets.
namespace Burnwise.OrderTest
{
    using System;
    using Burnwise.TestApp;

    public static class Main
    {
        public static IntPtr CreateDialogFunction { get { return IntPtr.Zero; } set { Record.Line("Main set CreateDialogFunction"); } }
        public static IntPtr CloseDialogFunction { get { return IntPtr.Zero; } set { Record.Line("Main set CloseDialogFunction"); } }
        public static IntPtr Wrapper { get { return IntPtr.Zero; } set { Record.Line("Main set Wrapper"); } }
        public static void Open() { Record.Line("Main Open"); }
        public static void Init() { Record.Line("Main Init"); }
    }

    public static class Entryprogram
    {
        public static IntPtr CreateDialogFunction { get { return IntPtr.Zero; } set { Record.Line("Entryprogram set CreateDialogFunction"); } }
        public static IntPtr CloseDialogFunction { get { return IntPtr.Zero; } set { Record.Line("Entryprogram set CloseDialogFunction"); } }
        public static IntPtr Wrapper { get { return IntPtr.Zero; } set { Record.Line("Entryprogram set Wrapper"); } }
        public static void Open() { Record.Line("Entryprogram Open"); }
        public static void Init() { Record.Line("Entryprogram Init"); }
    }

    public static class AppProgram
    {
        public static IntPtr CreateDialogFunction { get { return IntPtr.Zero; } set { Record.Line("AppProgram set CreateDialogFunction"); } }
        public static IntPtr CloseDialogFunction { get { return IntPtr.Zero; } set { Record.Line("AppProgram set CloseDialogFunction"); } }
        public static IntPtr Wrapper { get { return IntPtr.Zero; } set { Record.Line("AppProgram set Wrapper"); } }
        public static void Open() { Record.Line("AppProgram Open"); }
        public static void Init() { Record.Line("AppProgram Init"); }
    }

    public static class Program
    {
        public static IntPtr CreateDialogFunction { get { return IntPtr.Zero; } set { Record.Line("Program set CreateDialogFunction"); } }
        public static IntPtr CloseDialogFunction { get { return IntPtr.Zero; } set { Record.Line("Program set CloseDialogFunction"); } }
        public static IntPtr Wrapper { get { return IntPtr.Zero; } set { Record.Line("Program set Wrapper"); } }
        public static void Open() { Record.Line("Program Open"); }
        public static void Init() { Record.Line("Program Init"); }
        public static void Main() { }
    }
}
