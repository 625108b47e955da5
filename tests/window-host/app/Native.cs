// The window functions of the host process, as a Windows program reaches
// them, and the file in which the test applications record every call.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace Burnwise.TestApp
{
    [StructLayout(LayoutKind.Sequential)]
    struct Rect
    {
        public int Left, Top, Right, Bottom;
    }

    [StructLayout(LayoutKind.Sequential)]
    struct WndClass
    {
        public uint Style;
        public IntPtr WndProc;
        public int ClsExtra, WndExtra;
        public IntPtr Instance, Icon, Cursor, Background, MenuName, ClassName;
    }

    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    delegate IntPtr WndProc(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam);

    // The shape of the two hosting functions the module hands over.
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    delegate void HostingFunction(IntPtr wrapper, IntPtr hWnd);

    static class Native
    {
        // The host process exports them; "__Internal" searches the process.
        [DllImport("__Internal")] public static extern ushort RegisterClassA(ref WndClass wc);
        [DllImport("__Internal")]
        public static extern IntPtr CreateWindowExA(uint exStyle, string className, string title, uint style,
                                                    int x, int y, int width, int height, IntPtr parent,
                                                    IntPtr menu, IntPtr instance, IntPtr param);
        [DllImport("__Internal")] public static extern IntPtr DefWindowProcA(IntPtr hWnd, uint msg, UIntPtr w, IntPtr l);
        [DllImport("__Internal")] public static extern int SetWindowTextA(IntPtr hWnd, string text);
    }

    // One line per call, flushed at once, in calls.log beside the program.
    static class Record
    {
        static readonly string file =
            Path.Combine(Path.GetDirectoryName(typeof(Record).Assembly.Location), "calls.log");

        public static void Line(string line)
        {
            File.AppendAllText(file, line + "\n");
        }

        public static string Hex(IntPtr p)
        {
            return "0x" + p.ToInt64().ToString("x");
        }
    }
}
