// The planner's one window. What is typed into it is a command line, run
// when Return comes; its title shows the last result. The link is slow next
// to a keystroke and is served by the very thread that delivers the keys, so
// a command runs on a thread of its own and the window stays responsive.
using System;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace Burnwise.Sample
{
    sealed class PlannerWindow
    {
        const string ClassName = "BurnwisePlanner";
        public const string Title = "Burnwise planner";

        static readonly WndProc proc = WindowProc;  // kept alive for the host
        static bool registered;
        static PlannerWindow current;

        readonly IntPtr handle;
        readonly StringBuilder line = new StringBuilder();
        int running;  // 1 while a command talks to the link

        PlannerWindow(IntPtr handle)
        {
            this.handle = handle;
        }

        public IntPtr Handle
        {
            get { return handle; }
        }

        public static bool Exists
        {
            get { return current != null; }
        }

        // The window, made (hidden) when there is none.
        public static PlannerWindow Get()
        {
            if (current != null) return current;
            if (!registered)
            {
                var wc = new WndClass();
                wc.WndProc = Marshal.GetFunctionPointerForDelegate(proc);
                wc.ClassName = Marshal.StringToHGlobalAnsi(ClassName);
                registered = Native.RegisterClassA(ref wc) != 0;
            }
            IntPtr h = Native.CreateWindowExA(0, ClassName, Title + ": type " + Planner.Command,
                                              Native.WS_OVERLAPPEDWINDOW, 100, 100, 480, 240, IntPtr.Zero,
                                              IntPtr.Zero, IntPtr.Zero, IntPtr.Zero);
            if (h == IntPtr.Zero) throw new InvalidOperationException("the planner's window could not be made");
            current = new PlannerWindow(h);
            return current;
        }

        void Show(string status)
        {
            Native.SetWindowTextA(handle, Title + ": " + status);
            Console.WriteLine("BurnwiseApp: " + status);
        }

        void Key(char c)
        {
            if (c == '\r')
            {
                string command = line.ToString();
                line.Length = 0;
                Start(command);
            }
            else if (c == '\b')
            {
                if (line.Length > 0) line.Length -= 1;
            }
            else if (c >= ' ')
            {
                line.Append(c);
            }
        }

        void Start(string command)
        {
            if (Interlocked.CompareExchange(ref running, 1, 0) != 0)
            {
                Show("busy with the last command");
                return;
            }
            Show("running: " + command);
            var worker = new Thread(delegate()
            {
                string shown;
                try
                {
                    Planner.Run(command, out shown);
                }
                catch (Exception e)
                {
                    shown = "failed: " + e.GetType().Name + ": " + e.Message;
                }
                // Free before telling: whoever reads the result may type the
                // next command at once.
                Interlocked.Exchange(ref running, 0);
                try
                {
                    Show(shown);
                }
                catch (Exception)
                {
                    // Nowhere left to tell it; the thread must not end the host.
                }
            });
            worker.IsBackground = true;
            worker.Start();
        }

        static IntPtr WindowProc(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam)
        {
            PlannerWindow w = current != null && current.handle == hWnd ? current : null;
            // Nothing may be thrown back into the host.
            try
            {
                switch (msg)
                {
                    case Native.WM_CHAR:
                        if (w != null) w.Key((char)wParam.ToUInt32());
                        return IntPtr.Zero;
                    case Native.WM_SIZING:
                        return new IntPtr(1);
                    case Native.WM_CLOSE:
                        // The dialog's close button: the dialog goes, and this window with it.
                        PlannerProgram.CloseDialog(hWnd);
                        return IntPtr.Zero;
                    case Native.WM_DESTROY:
                        if (w != null) current = null;
                        return IntPtr.Zero;
                }
            }
            catch (Exception e)
            {
                Console.WriteLine("BurnwiseApp: " + e.Message);
                return IntPtr.Zero;
            }
            return Native.DefWindowProcA(hWnd, msg, wParam, lParam);
        }
    }
}
