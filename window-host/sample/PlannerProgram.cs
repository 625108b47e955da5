// A sample planning program for the window host. Inside the simulator the
// window host finds PlannerProgram (its name ends with "Program"), hands it
// the two hosting functions and its own address, calls Init at every
// simulation start and Open at every use of the "Burnwise" command. Open
// shows the planner's window in a host dialog; a line typed into it, such as
// "burn 100", plans a prograde burn over the link. Started on its own
// ("mono BurnwiseApp.exe burn 100 600") it runs the command given as its
// arguments and prints the result.
using System;
using System.Runtime.InteropServices;

namespace Burnwise.Sample
{
    public static class PlannerProgram
    {
        static IntPtr createDialog, closeDialog, wrapper;
        static HostingFunction create, close;

        public static IntPtr CreateDialogFunction
        {
            get { return createDialog; }
            set { createDialog = value; create = null; }
        }

        public static IntPtr CloseDialogFunction
        {
            get { return closeDialog; }
            set { closeDialog = value; close = null; }
        }

        public static IntPtr Wrapper
        {
            get { return wrapper; }
            set { wrapper = value; }
        }

        // A simulation starts: nothing to prepare; the link is asked only
        // when a command runs.
        public static void Init() { }

        // Shows the window in a dialog, unless it is shown already.
        public static void Open()
        {
            bool fresh = !PlannerWindow.Exists;
            PlannerWindow w = PlannerWindow.Get();
            if (fresh) Hosting(ref create, createDialog)(wrapper, w.Handle);
        }

        internal static void CloseDialog(IntPtr hWnd)
        {
            Hosting(ref close, closeDialog)(wrapper, hWnd);
        }

        static HostingFunction Hosting(ref HostingFunction cached, IntPtr address)
        {
            if (address == IntPtr.Zero) throw new InvalidOperationException("the window host gave no hosting function");
            if (cached == null)
            {
                cached = (HostingFunction)Marshal.GetDelegateForFunctionPointer(address, typeof(HostingFunction));
            }
            return cached;
        }

        // Exit codes as Planner.Run gives them: 0 planned, 1 the link failed or
        // the burn was refused, 2 not a command.
        public static int Main(string[] args)
        {
            if (args.Length == 0)
            {
                Console.Error.WriteLine("usage: BurnwiseApp.exe " + Planner.Usage);
                return 2;
            }
            string result;
            int code = Planner.Run(string.Join(" ", args), out result);
            (code == Planner.Planned ? Console.Out : Console.Error).WriteLine("BurnwiseApp: " + result);
            return code;
        }
    }
}
