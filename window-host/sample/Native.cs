// The window functions the planner's window needs, from user32.dll as on
// Windows. Elsewhere BurnwiseApp.exe.config maps that library to the host
// process itself, whose window stand-in provides them.
using System;
using System.Runtime.InteropServices;

namespace Burnwise.Sample
{
    [StructLayout(LayoutKind.Sequential)]
    struct WndClass
    {
        public uint Style;
        public IntPtr WndProc;
        public int ClsExtra, WndExtra;
        public IntPtr Instance, Icon, Cursor, Background, MenuName, ClassName;
    }

    [UnmanagedFunctionPointer(CallingConvention.Winapi)]
    delegate IntPtr WndProc(IntPtr hWnd, uint msg, UIntPtr wParam, IntPtr lParam);

    // The two hosting functions the window host hands over; the caller
    // removes the arguments.
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    delegate void HostingFunction(IntPtr wrapper, IntPtr hWnd);

    static class Native
    {
        const string Windows = "user32.dll";

        public const uint WM_DESTROY = 0x0002, WM_CLOSE = 0x0010, WM_CHAR = 0x0102, WM_SIZING = 0x0214;
        public const uint WS_OVERLAPPEDWINDOW = 0x00CF0000;

        [DllImport(Windows)] public static extern ushort RegisterClassA(ref WndClass wc);
        [DllImport(Windows)]
        public static extern IntPtr CreateWindowExA(uint exStyle, string className, string title, uint style, int x,
                                                    int y, int width, int height, IntPtr parent, IntPtr menu,
                                                    IntPtr instance, IntPtr param);
        [DllImport(Windows)] public static extern IntPtr DefWindowProcA(IntPtr hWnd, uint msg, UIntPtr w, IntPtr l);
        [DllImport(Windows)] public static extern int SetWindowTextA(IntPtr hWnd, string text);
    }
}
