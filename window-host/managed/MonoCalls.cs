// The native module's functions as the launcher reaches them in the Mono
// runtime: internal calls that the module registers under these names.
using System;
using System.Runtime.CompilerServices;

namespace Burnwise.Client
{
    static class MonoCalls
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IntPtr CreateDialogFunctionAddress();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern IntPtr CloseDialogFunctionAddress();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void WriteLog(string line);
    }
}
