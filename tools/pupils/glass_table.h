// The glasses a pyramid can be made of: Sellmeier fits from the makers' data sheets and the
// published measurements, each with the wavelengths it holds for, and media built on them.
//
// n² − 1 = Σ Bᵢ λ² / (λ² − Cᵢ), λ in µm.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolix::pupils {

struct Glass {
    std::string_view name;      // as --glass takes it
    std::array<double, 3> b;    // Sellmeier B1..B3
    std::array<double, 3> c;    // Sellmeier C1..C3, µm²
    double min_um;              // the fit holds from here ...
    double max_um;              // ... to here
    double n_d;                 // the catalogue's index at the helium d line, 0.5876 µm (NaN: a fit of one's own)
};

// Every glass of the table, in a fixed order.
std::span<const Glass> glass_table();

// The glass of that name, or none.
const Glass* find_glass(std::string_view name);

// The names, comma-separated, for a message.
std::string glass_names();

// The Sellmeier index at lambda_um (inside the glass's range or not: the caller checks), and
// its square as the fit gives it (negative or infinite where the fit gives no real index).
double sellmeier_index(const Glass& glass, double lambda_um);
double sellmeier_n_squared(const Glass& glass, double lambda_um);

inline constexpr double helium_d_line_um = 0.5876;

// What fills the space after a surface: air (index 1), a glass of the table or one given by
// its own fit, or a material of one fixed index at every wavelength.
struct Medium {
    const Glass* glass = nullptr;  // when set, the index follows the glass
    double fixed_index = 1.0;      // otherwise this, at every wavelength
    std::shared_ptr<const Glass> own_glass;  // a glass given by its own fit, which `glass` points to

    static Medium air() { return {}; }
    static Medium of_glass(const Glass& g) { return {&g, 0.0, nullptr}; }
    static Medium of_index(double n) { return {nullptr, n, nullptr}; }
    // A copy of the medium holds the glass too, so `glass` stays valid in every copy.
    static Medium of_own_glass(const Glass& g) {
        auto own = std::make_shared<const Glass>(g);
        const Glass* at = own.get();
        return {at, 0.0, std::move(own)};
    }
};

double index_at(const Medium& medium, double lambda_um);

// Whether lambda_um lies in the range the medium's index is known for (always, for a
// fixed index).
bool holds_at(const Medium& medium, double lambda_um);

// "N-BK7", "index 1.45" or "air", for a message.
std::string medium_name(const Medium& medium);

}  // namespace tolix::pupils
