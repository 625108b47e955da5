// The launcher's entry points for a native host of the .NET runtime, which
// calls static methods that take one text and return an int (the module's
// ICLRRuntimeHost::ExecuteInDefaultAppDomain on Windows). Addresses come as
// decimal text; 0 is success. The one Launcher of the process lives here.
using System;
using System.Globalization;
using System.Runtime.InteropServices;

namespace Burnwise.Client
{
    public static class HostEntry
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl, CharSet = CharSet.Ansi)]
        delegate void NativeLog(string line);

        static Launcher launcher;
        // Kept here, so that the collector leaves the function it wraps alone.
        static NativeLog nativeLog;

        // "create close log": the addresses of the two hosting functions and
        // of the host's log function.
        public static int Create(string addresses)
        {
            try
            {
                string[] a = addresses.Split(' ');
                if (a.Length != 3) return 1;
                Launcher.createFunction = Address(a[0]);
                Launcher.closeFunction = Address(a[1]);
                nativeLog = (NativeLog)Marshal.GetDelegateForFunctionPointer(Address(a[2]), typeof(NativeLog));
                Launcher.log = delegate(string line) { nativeLog(line); };
                launcher = new Launcher();
                return 0;
            }
            catch (Exception)
            {
                return 1;
            }
        }

        public static int SetWrapper(string address)
        {
            return Call(delegate { launcher.SetWrapper(Address(address)); });
        }

        public static int Open(string unused)
        {
            return Call(delegate { launcher.Open(); });
        }

        public static int Init(string unused)
        {
            return Call(delegate { launcher.Init(); });
        }

        public static int Release(string unused)
        {
            launcher = null;
            return 0;
        }

        delegate void Step();

        // Nothing is thrown back into the native host.
        static int Call(Step step)
        {
            if (launcher == null) return 1;
            try
            {
                step();
                return 0;
            }
            catch (Exception)
            {
                return 1;
            }
        }

        static IntPtr Address(string text)
        {
            return new IntPtr(long.Parse(text, CultureInfo.InvariantCulture));
        }
    }
}
