// World library: filled in by the world area.
namespace simhost { int worldPlaceholder = 0; }
