#pragma once

// Icons, pictures and the bundled fonts, compiled into the program.
namespace Assets {

// Resources compiled into a static library are registered only when something references
// them; every program of ours calls this once before it loads an icon or a font.
void initialise();

} // namespace Assets
