// Loads the planning application beside the simulator, hands it the two
// native hosting functions and the bridge's address, and invokes its "Open"
// and "Init". Nothing it does fails into the host: every failure is one
// line in the host's log, and an application that could not be bound is
// simply not called.
using System;
using System.IO;
using System.Reflection;
using System.Runtime.CompilerServices;

namespace Burnwise.Client
{
    public class Launcher : Object
    {
        const string AppFolder = "Burnwise";
        const string AppFile = "BurnwiseApp.exe";
        const string EntrySuffix = "Program";
        const string LogPrefix = "BurnwiseDlg: ";

        PropertyInfo wrapper;
        MethodInfo open;
        MethodInfo init;

        // Supplied by the native module: through the Mono runtime's internal
        // calls (MonoCalls), or, under a host of the .NET runtime, as the
        // addresses and the log function that HostEntry sets here first.
        internal delegate void LogFunction(string line);
        internal static IntPtr createFunction;
        internal static IntPtr closeFunction;
        internal static LogFunction log;

        static IntPtr CreateDialogFunctionAddress()
        {
            return log != null ? createFunction : MonoCreateDialogFunction();
        }

        static IntPtr CloseDialogFunctionAddress()
        {
            return log != null ? closeFunction : MonoCloseDialogFunction();
        }

        static void WriteLog(string line)
        {
            if (log != null) log(line);
            else MonoWriteLog(line);
        }

        // Never compiled under the .NET runtime, which loads no type with
        // internal calls from a library of its user.
        [MethodImpl(MethodImplOptions.NoInlining)]
        static IntPtr MonoCreateDialogFunction() { return MonoCalls.CreateDialogFunctionAddress(); }
        [MethodImpl(MethodImplOptions.NoInlining)]
        static IntPtr MonoCloseDialogFunction() { return MonoCalls.CloseDialogFunctionAddress(); }
        [MethodImpl(MethodImplOptions.NoInlining)]
        static void MonoWriteLog(string line) { MonoCalls.WriteLog(line); }

        public Launcher()
        {
            string file = null;
            try
            {
                file = ApplicationFile(Path.GetDirectoryName(Assembly.GetExecutingAssembly().Location));
                if (file == null)
                {
                    Log("the module folder has no folder two levels up");
                    return;
                }
                Bind(file);
            }
            catch (Exception e)
            {
                Log("the application " + (file ?? AppFile) + " could not be bound: " + Describe(e));
            }
        }

        // The module's folder without its last two levels, joined with the
        // application's folder and file; null when the folder is not that deep.
        public static string ApplicationFile(string moduleFolder)
        {
            char sep = Path.DirectorySeparatorChar;
            int last = moduleFolder.LastIndexOf(sep);
            if (last <= 0) return null;
            int before = moduleFolder.LastIndexOf(sep, last - 1);
            if (before < 0) return null;
            // Cutting at the root separator would leave a relative path.
            string root = before == 0 ? moduleFolder.Substring(0, 1) : moduleFolder.Remove(before);
            return Path.Combine(root, Path.Combine(AppFolder, AppFile));
        }

        void Bind(string file)
        {
            Assembly app;
            try
            {
                app = Assembly.LoadFrom(file);
            }
            catch (FileNotFoundException)
            {
                Log("the application " + file + " was not found");
                return;
            }
            catch (Exception e)
            {
                Log("the application " + file + " could not be loaded: " + Describe(e));
                return;
            }
            Type entry = null;
            foreach (Type t in app.GetTypes())
            {
                if (t.Name.EndsWith(EntrySuffix, StringComparison.Ordinal))
                {
                    entry = t;
                    break;
                }
            }
            if (entry == null)
            {
                Log("the application " + file + " has no type whose name ends with " + EntrySuffix);
                return;
            }
            SetAddress(entry, "CreateDialogFunction", CreateDialogFunctionAddress());
            SetAddress(entry, "CloseDialogFunction", CloseDialogFunctionAddress());
            wrapper = Member(entry, entry.GetProperty("Wrapper"), "Wrapper");
            open = Member(entry, entry.GetMethod("Open", Type.EmptyTypes), "Open");
            init = Member(entry, entry.GetMethod("Init", Type.EmptyTypes), "Init");
        }

        static void SetAddress(Type entry, string name, IntPtr address)
        {
            PropertyInfo p = Member(entry, entry.GetProperty(name), name);
            if (p != null) Guard(name, delegate { p.SetValue(null, address, null); });
        }

        static T Member<T>(Type entry, T member, string name) where T : class
        {
            if (member == null) Log("the application's " + entry.Name + " has no member " + name);
            return member;
        }

        public void SetWrapper(IntPtr value)
        {
            if (wrapper != null) Guard("Wrapper", delegate { wrapper.SetValue(null, value, null); });
        }

        public void Open()
        {
            if (open != null) Guard("Open", delegate { open.Invoke(null, null); });
        }

        public void Init()
        {
            if (init != null) Guard("Init", delegate { init.Invoke(null, null); });
        }

        delegate void Call();

        // Set once the application's own code has failed: it is in a state
        // nobody knows, so nothing more is asked of it.
        static bool failed;

        // The application's own failures are reported and go no further.
        static void Guard(string member, Call call)
        {
            if (failed) return;
            try
            {
                call();
            }
            catch (Exception e)
            {
                failed = true;
                Log("the application's " + member + " failed: " + Describe(e));
            }
        }

        static string Describe(Exception e)
        {
            if (e is TargetInvocationException && e.InnerException != null) e = e.InnerException;
            return e.GetType().Name + ": " + e.Message;
        }

        static void Log(string line)
        {
            WriteLog(LogPrefix + line);
        }
    }
}
