// Test application without an entry type: no type name ends with "Program".
namespace Burnwise.NoEntryTest
{
    public static class Application
    {
        public static void Open() { Burnwise.TestApp.Record.Line("Application Open"); }
        public static void Init() { Burnwise.TestApp.Record.Line("Application Init"); }
        public static void Main() { }
    }
}
