// Shell library: filled in by the shell area.
namespace simhost { int shellPlaceholder = 0; }
