// Test application: records every call of the module's contract and, at
// each "Open", runs the next line of script.txt beside it. A line holds
// actions separated by ';':
//   create NAME STYLE X Y WIDTH HEIGHT TITLE   a top-level window, hidden
//   longtitle NAME LENGTH                      a title of LENGTH digits
//   host NAME / close NAME                     the two hosting functions
//   throw                                      fail inside "Open"
// Its windows record the messages they get; WM_CLOSE closes their dialog,
// as the planning application does.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace Burnwise.TestApp
{
    public static class HostedProgram
    {
        const uint WM_DESTROY = 0x0002, WM_ACTIVATE = 0x0006, WM_CLOSE = 0x0010, WM_SHOWWINDOW = 0x0018,
                   WM_SIZING = 0x0214;
        const string WindowClass = "BurnwiseTestWindow";

        static IntPtr createDialog, closeDialog, wrapper;
        static HostingFunction create, close;
        static WndProc proc = WindowProc;  // kept alive for the host
        static bool registered;
        static int nextLine;
        static readonly Dictionary<string, IntPtr> windows = new Dictionary<string, IntPtr>();
        static readonly Dictionary<IntPtr, string> names = new Dictionary<IntPtr, string>();

        public static IntPtr CreateDialogFunction
        {
            get { return createDialog; }
            set { createDialog = value; Record.Line("set CreateDialogFunction " + Address(value)); }
        }

        public static IntPtr CloseDialogFunction
        {
            get { return closeDialog; }
            set { closeDialog = value; Record.Line("set CloseDialogFunction " + Address(value)); }
        }

        public static IntPtr Wrapper
        {
            get { return wrapper; }
            set { wrapper = value; Record.Line("set Wrapper " + Address(value)); }
        }

        public static void Init()
        {
            Record.Line("Init");
        }

        public static void Open()
        {
            Record.Line("Open");
            string script = Path.Combine(Path.GetDirectoryName(typeof(HostedProgram).Assembly.Location), "script.txt");
            string[] lines = File.Exists(script) ? File.ReadAllLines(script) : new string[0];
            if (nextLine >= lines.Length) return;
            foreach (string action in lines[nextLine++].Split(';'))
            {
                Run(action.Trim());
            }
        }

        public static void Main()
        {
        }

        static string Address(IntPtr p)
        {
            return p == IntPtr.Zero ? "zero" : "nonzero";
        }

        static void Run(string action)
        {
            string[] w = action.Split(new[] { ' ' }, 8, StringSplitOptions.RemoveEmptyEntries);
            if (w.Length == 0) return;
            switch (w[0])
            {
                case "create":
                    Create(w[1], uint.Parse(w[2].Substring(2), NumberStyles.HexNumber), int.Parse(w[3]),
                           int.Parse(w[4]), int.Parse(w[5]), int.Parse(w[6]), w.Length > 7 ? w[7] : "");
                    break;
                case "longtitle":
                    var title = new StringBuilder();
                    for (int i = 0; i < int.Parse(w[2]); ++i) title.Append((char)('0' + i % 10));
                    Native.SetWindowTextA(windows[w[1]], title.ToString());
                    break;
                case "host":
                    Hosting(ref create, createDialog)(wrapper, windows[w[1]]);
                    break;
                case "close":
                    Hosting(ref close, closeDialog)(wrapper, windows[w[1]]);
                    break;
                case "throw":
                    throw new InvalidOperationException("the script asked for a failure");
            }
        }

        static HostingFunction Hosting(ref HostingFunction cached, IntPtr address)
        {
            if (cached == null)
            {
                cached = (HostingFunction)Marshal.GetDelegateForFunctionPointer(address, typeof(HostingFunction));
            }
            return cached;
        }

        static void Create(string name, uint style, int x, int y, int width, int height, string title)
        {
            if (!registered)
            {
                var wc = new WndClass();
                wc.WndProc = Marshal.GetFunctionPointerForDelegate(proc);
                wc.ClassName = Marshal.StringToHGlobalAnsi(WindowClass);
                registered = Native.RegisterClassA(ref wc) != 0;
            }
            IntPtr h = Native.CreateWindowExA(0, WindowClass, title, style, x, y, width, height, IntPtr.Zero,
                                              IntPtr.Zero, IntPtr.Zero, IntPtr.Zero);
            windows[name] = h;
            names[h] = name;
            Record.Line("create " + name + " " + Record.Hex(h));
        }

        static IntPtr WindowProc(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam)
        {
            string name;
            if (!names.TryGetValue(hWnd, out name)) name = Record.Hex(hWnd);
            string line = "msg " + name + " ";
            switch (msg)
            {
                case WM_ACTIVATE:
                    Record.Line(line + "WM_ACTIVATE " + wParam + " " + Record.Hex(lParam));
                    return IntPtr.Zero;
                case WM_SHOWWINDOW:
                    Record.Line(line + "WM_SHOWWINDOW " + wParam);
                    return IntPtr.Zero;
                case WM_SIZING:
                    var r = (Rect)Marshal.PtrToStructure(lParam, typeof(Rect));
                    Record.Line(line + "WM_SIZING " + wParam + " rect " + r.Left + " " + r.Top + " " + r.Right + " " +
                                r.Bottom);
                    return new IntPtr(1);
                case WM_CLOSE:
                    Record.Line(line + "WM_CLOSE");
                    Hosting(ref close, closeDialog)(wrapper, hWnd);
                    return IntPtr.Zero;
                case WM_DESTROY:
                    Record.Line(line + "WM_DESTROY");
                    return IntPtr.Zero;
            }
            return Native.DefWindowProcA(hWnd, msg, wParam, lParam);
        }
    }
}
