// Sine and cosine from the system C runtime (msvcrt.dll), as on every Windows machine.
//
// mingw-w64's own libraries would otherwise supply x87 versions of these two, which lose
// accuracy near right angles (cos of a 90-degree cross tilt by some 78,000 ulps). These
// definitions win at link time over the library ones and forward through msvcrt's
// import slots, so the facet normals use the runtime's functions. The compiler fuses a sine
// and a cosine of one angle into sincos, so that one forwards to the same two.
#if defined(__i386__)
#define TOLIX_RUNTIME_IMPORT(name) "__imp__" name
#else
#define TOLIX_RUNTIME_IMPORT(name) "__imp_" name
#endif

extern "C" {

using RuntimeMathFunction = double(__cdecl*)(double);
extern RuntimeMathFunction msvcrt_sin __asm__(TOLIX_RUNTIME_IMPORT("sin"));
extern RuntimeMathFunction msvcrt_cos __asm__(TOLIX_RUNTIME_IMPORT("cos"));

double sin(double x) { return msvcrt_sin(x); }
double cos(double x) { return msvcrt_cos(x); }
void sincos(double x, double* sine, double* cosine) {
    *sine = msvcrt_sin(x);
    *cosine = msvcrt_cos(x);
}

}
