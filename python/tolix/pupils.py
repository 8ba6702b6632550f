"""tolix.pupils: where a pyramid wavefront sensor's four pupils land on the detector.

The pupil bench of ``tolix-preview pupils``, as functions returning numpy arrays and plain
dicts: a round pupil focused on the apex of the pyramid, traced through the module
(``UserDefinedSurface3``, one call per ray, as a host makes them) for every pyramid face of
the stack, then through an ideal camera lens onto a detector. The numbers are the bench's
own, bit for bit those ``tolix-preview pupils --json`` writes for the same options.

    >>> import tolix
    >>> a = tolix.pupils.run(separation=120)
    >>> a["simulator"]["separation_px"], a["solver"]["base_angle"]["base_angle_deg"]

The options are the command line's, as keywords with "-" written "_", over a ``design`` when
one is given (the path of a JSON the bench wrote, as ``tolix-preview pupils --design`` reads
it, or an answer or its ``options``: ``run(design=answer, f_number=30)``, the keywords
winning over it). Every option left out keeps its default, the command line's, among them
``f_number=40.0``,
``band=(0.6, 0.9, 4)`` (MIN, MAX, STEPS), ``detector_pixels=(240, 240)``,
``second_angle_b1=2.0``, ``mirror=False`` and ``glass_index=None`` (none: the glass);
``options()`` lists them with their defaults, units and what each takes, and
``help(tolix.pupils.run)`` shows them. The four facets of a face also take one keyword,
``angle_b=1.5`` for ``angle_b1`` to ``angle_b4`` (and ``angle_db``, ``angle_dt``,
``second_angle_b``, ...; four numbers set facets 1 to 4), never together with one of its
facets' own. A numpy scalar or array goes wherever a number or a tuple of numbers does, and a
count may be a float without a fraction. The options are read by the same option table, with
the same checks, as the command line's: a value it refuses is a ValueError that names the
keyword and gives the table's reason (``f_number: must be a positive number, not -2``), a
value of the wrong type a TypeError, an unknown keyword a TypeError with the nearest known
one.

Lengths are in millimetres, angles in degrees, wavelengths in micrometres; detector
coordinates in millimetres (``_mm``) or pixels (``_px``) from the detector's centre on the
axis, along the detector's x and y. By default (``layout="square"``) the pyramid is turned by
45 degrees about the axis: its facets 1 to 4 are the focal plane's quadrants (+x, +y),
(-x, +y), (-x, -y), (+x, -y), and behind the camera lens each pupil lands point-inverted
(pupil 1 at (-x, -y)), the four in a square aligned with the detector's rows;
``layout="axes"`` leaves it unturned (facet 1 on +x, facet 2 on +y, pupil 1 on -x), and
``turn`` turns it by any angle. ``run()["sensor_layout"]`` says which pupil is which facet.
Arrays are indexed by
wavelength (shortest first) and facet (facet k at index k - 1): ``pupils["centre_px"][w, k - 1]``.
A number that does not exist (a missing pupil's centre) is NaN.

Each function runs the whole bench once (the pupils at every wavelength and the modulated
response; the solvers when a pupil's size or a distance between the pupils is given, the
Monte Carlo when asked for) with the
interpreter's lock released, so threads run benches side by side. The answers do not depend
on the order of the module's calls, nor on anything a thread did before. A call that would
take more than a few seconds says how large it is on sys.stderr first (and shows its progress
there on a terminal); a KeyboardInterrupt stops any call at its next block of module calls.
"""

# Every module this one uses is imported under a name of its own, so that only the API
# shows (dir(), a shell's completion): see __dir__ at the end.
import collections.abc as _abc
import difflib as _difflib
import inspect as _inspect
import numbers as _numbers
import os as _os
import re as _re
import textwrap as _textwrap
import typing as _typing
import warnings as _warnings

import numpy as _np

from . import _pupils, _real

__all__ = [
    "band",
    "modulation_response",
    "monte_carlo",
    "options",
    "pupil_images",
    "run",
    "separations",
    "solve",
]

# The pupil view's option table, as the command line and the page read it. Only the bench's
# own options (the page's fields) are keywords here; the output files are not.
_TABLE = _pupils.view_table()


def _keyword_of(name: str) -> str:
    """The keyword of an option: "f-number" is ``f_number``."""
    return name.replace("-", "_")


_ROWS: dict[str, dict] = {_keyword_of(row["name"]): row for row in _TABLE["options"] if row["in_page"]}
_GROUP_TITLES = {group["name"]: group["title"] for group in _TABLE["groups"]}


def _facet_groups(rows: dict[str, dict]) -> dict[str, tuple[str, ...]]:
    """The keywords that set the four facets of a face at once: for the options STEM1 to
    STEM4 (numbers, as "angle-b1" to "angle-b4") the keyword STEM (``angle_b``), found by the
    table's names, so a new face of four needs no edit here."""
    stems: dict[str, dict[int, str]] = {}
    for keyword, row in rows.items():
        named = _re.fullmatch(r"(.*\D)([1-4])", keyword)
        if named and row["kind"] == "number" and not row["optional"]:
            stems.setdefault(named[1], {})[int(named[2])] = keyword
    return {stem: tuple(facets[k] for k in range(1, 5)) for stem, facets in stems.items()
            if sorted(facets) == [1, 2, 3, 4] and stem not in rows}


_FACET_GROUPS = _facet_groups(_ROWS)
_GROUP_OF_FIRST_FACET = {facets[0]: group for group, facets in _FACET_GROUPS.items()}

_PART_TYPES = {"number": float, "whole": int}
_FOUR_FACETS_HINT = float | tuple[float, float, float, float] | None


def _annotation(row: dict):
    """The type a keyword takes, from its row's kind."""
    kind = row["kind"]
    if kind == "tuple":
        hint = tuple[tuple(_PART_TYPES[p] for p in row["parts"])]
    elif kind == "choice":
        hint = _typing.Literal[tuple(row["choices"])]
    else:
        hint = {"number": float, "whole": int, "flag": bool, "text": str}[kind]
    return hint | None if row["optional"] else hint


def _keywords() -> list[tuple[str, object, object]]:
    """Every keyword with its default and its type, in the table's order: a face's keyword
    just before its four facets' (``angle_b``, then ``angle_b1`` to ``angle_b4``)."""
    keywords = []
    for k, row in _ROWS.items():
        if k in _GROUP_OF_FIRST_FACET:
            keywords.append((_GROUP_OF_FIRST_FACET[k], None, _FOUR_FACETS_HINT))
        keywords.append((k, row["default"], _annotation(row)))
    return keywords


_KEYWORDS = _keywords()


# -- what a script hands in ---------------------------------------------------------------


_KIND_WORDS = {"number": "a real number", "whole": "a whole number", "flag": "True or False", "text": "a str"}


def _expected(row: dict) -> str:
    kind = row["kind"]
    if kind == "tuple":
        return f"a tuple ({', '.join(row['part_names'])}) of {len(row['parts'])} numbers"
    if kind == "choice":
        return f"a str, one of {', '.join(repr(c) for c in row['choices'])}"
    return _KIND_WORDS[kind] + (" or None" if row["optional"] else "")


def _wrong_type(name: str, expected: str, value) -> TypeError:
    if isinstance(value, _np.ndarray) and value.ndim > 0:
        return TypeError(f"{name}: expected {expected}, got an array of shape {value.shape}")
    return TypeError(f"{name}: expected {expected}, got {type(value).__name__} {value!r}")


def _one(value):
    """A numpy array of no dimensions as the one value it holds; anything else as it is."""
    return value[()] if isinstance(value, _np.ndarray) and value.ndim == 0 else value


def _is_bool(value) -> bool:
    return isinstance(value, (bool, _np.bool_))


def _part_text(name: str, kind: str, value, row: dict) -> str:
    """One value as the command line would be given it, checked for its type only: the table
    checks the rest. A numpy scalar is taken as the number it is."""
    value = _one(value)
    expected = _expected(row) if kind == row["kind"] else _KIND_WORDS[kind]  # else a tuple's part
    if kind == "number":
        if _is_bool(value) or not isinstance(value, _numbers.Real):
            raise _wrong_type(name, expected, value)
        number = _real(value, name)
        # An int as its digits (the table's messages then show it as given), a float as the
        # shortest text that reads back to the same double.
        return str(int(value)) if isinstance(value, _numbers.Integral) else repr(number)
    if kind == "whole":
        # An int, or a float that is one (4.0, as a numpy array of floats holds a count).
        whole = None
        if isinstance(value, _numbers.Real) and not _is_bool(value):
            try:
                whole = int(value)
            except (OverflowError, ValueError):  # an infinity, a NaN
                pass
        if whole is None or whole != value:
            raise _wrong_type(name, expected, value)
        return str(whole)
    if kind == "flag":
        if not _is_bool(value):
            raise _wrong_type(name, expected, value)
        return "on" if value else "off"
    if not isinstance(value, str):
        raise _wrong_type(name, expected, value)
    try:
        value.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError(f"{name}: {value!r} is not text that UTF-8 can hold") from None
    return value


def _is_sequence(value) -> bool:
    return not isinstance(value, (str, bytes)) and isinstance(value, (_abc.Sequence, _np.ndarray))


def _option_text(keyword: str, value, name: str) -> str:
    """The option's value as the command line's text; `name` is what a script called it."""
    row = _ROWS[keyword]
    if value is None:
        if row["optional"]:
            return ""
        raise _wrong_type(name, _expected(row), value)
    if row["kind"] != "tuple":
        return _part_text(name, row["kind"], value, row)
    if not _is_sequence(value) or (isinstance(value, _np.ndarray) and value.ndim != 1):
        raise _wrong_type(name, _expected(row), value)
    values = list(value)
    names = row["part_names"]
    if len(values) != len(row["parts"]):
        raise ValueError(f"{name}: expected ({', '.join(names)}), {len(names)} values, got {len(values)}")
    return row["separator"].join(
        _part_text(f"{name} {part_name}", kind, v, row) for part_name, kind, v in zip(names, row["parts"], values)
    )


def _spread_faces(options: dict) -> tuple[dict, dict[str, str]]:
    """The options with each face's keyword (``angle_b=3``) given as its four facets'
    (``angle_b1=3`` ... ``angle_b4=3``), and what the script called each of those."""
    spread = {k: v for k, v in options.items() if k not in _FACET_GROUPS}
    called: dict[str, str] = {}
    for group, facets in _FACET_GROUPS.items():
        value = _one(options.get(group))
        if value is None:
            continue
        also = [k for k in facets if k in options]
        if also:
            raise TypeError(f"{group} and {', '.join(also)} given together: give all four facets as {group}, "
                            f"or each as {facets[0]} to {facets[-1]}")
        if _is_sequence(value):
            if isinstance(value, _np.ndarray) and value.ndim != 1:
                raise _wrong_type(group, "a real number or a tuple of 4", value)
            values = list(value)
            if len(values) != len(facets):
                raise ValueError(f"{group}: expected one number for all four facets, or 4 (facets 1 to 4), "
                                 f"got {len(values)}")
            names = [f"{group} (facet {k})" for k in range(1, len(facets) + 1)]
        else:
            values, names = [value] * len(facets), [group] * len(facets)
        for facet, v, name in zip(facets, values, names):
            spread[facet] = v
            called[facet] = name
    return spread, called


def _nearest(keyword: str) -> str:
    close = _difflib.get_close_matches(keyword, [k for k, _, _ in _KEYWORDS], n=1)
    return f"; did you mean {close[0]!r}?" if close else " (tolix.pupils.options() lists them)"


def _unknown(function: str, keyword: str) -> TypeError:
    return TypeError(f"{function}() got an unexpected keyword argument {keyword!r}{_nearest(keyword)}")


# -- a design: the options of an answer, or of the JSON the bench wrote ---------------------

_DESIGN_HINT = str | _os.PathLike | _abc.Mapping | None
_DESIGN_HELP = (
    "a design to start from: the path of a JSON the bench wrote (tolix-preview pupils --json, the page's "
    "\"Save design\") or a mapping (an answer, or its \"options\"); every keyword given wins over it, an option "
    "it lacks (a design of an earlier version) keeps its default, with a warning"
)


def _design_of_file(path) -> tuple[list, list[str], str]:
    """A design file as tolix-preview pupils --design reads it: its values (option name, text,
    the error its value raises when it is used or None), the options it lacks, and how a
    message names it."""
    where = f"design: {path!r}: "
    reply = _pupils.read_design(_os.fsencode(path))
    if "error" in reply:
        raise ValueError(where + reply["error"]["reason"])
    values = [(name, text, ValueError(f"{where}{_keyword_of(name)}: {refused}") if refused else None)
              for name, text, refused in reply["ok"]["values"]]
    return values, reply["ok"]["left_out"], where


def _design_of_mapping(design: _abc.Mapping) -> tuple[list, list[str], str]:
    """A mapping's design, as _design_of_file answers: an answer's "options", or the options
    themselves, by keyword ("f_number") or by the command line's name ("f-number")."""
    options = design["options"] if isinstance(design.get("options"), _abc.Mapping) else design
    by_keyword: dict[str, object] = {}
    for key, value in options.items():
        if not isinstance(key, str):
            raise TypeError(f"design: option names are str, got {type(key).__name__} {key!r}")
        keyword = _keyword_of(key)
        if keyword not in _ROWS and keyword not in _FACET_GROUPS:
            raise ValueError(f"design: names {key!r}, which is no option of the bench{_nearest(keyword)}")
        if keyword in by_keyword:
            raise ValueError(f"design: names {keyword} twice")
        by_keyword[keyword] = value
    try:
        spread, called = _spread_faces(by_keyword)
    except (TypeError, ValueError) as e:
        raise type(e)(f"design: {e}") from None
    values = []
    for keyword, row in _ROWS.items():
        if keyword in spread:
            try:
                values.append((row["name"], _option_text(keyword, spread[keyword], called.get(keyword, keyword)), None))
            except (TypeError, ValueError) as e:
                values.append((row["name"], "", type(e)(f"design: {e}")))
    return values, [row["name"] for keyword, row in _ROWS.items() if keyword not in spread], "design: "


def _design(design) -> tuple[list, list[str], str]:
    if isinstance(design, _abc.Mapping):
        return _design_of_mapping(design)
    if isinstance(design, (str, _os.PathLike)):
        path = _os.fspath(design)
        if isinstance(path, str):
            return _design_of_file(path)
    raise TypeError(f"design: expected a path (str or os.PathLike) or a mapping (an answer, or its options), "
                    f"got {type(design).__name__}")


def _with_design(design, given: list[tuple[str, str]]) -> tuple[list[tuple[str, str]], dict[str, str]]:
    """The design's values, then the keywords' (which win over them): each option once, and
    for those whose value is the design's, how a message names the design."""
    values, left_out, where = _design(design)
    keywords = {name for name, _ in given}
    kept, from_design = [], {}
    for name, text, problem in values:
        if name in keywords:
            continue
        if problem is not None:
            raise problem
        kept.append((name, text))
        from_design[name] = where
    defaults = [_keyword_of(name) for name in left_out if name not in keywords]
    if defaults:
        shown = ", ".join(defaults[:6]) + (f" and {len(defaults) - 6} more options" if len(defaults) > 6 else "")
        _warnings.warn(f"{where}holds no {shown}: {'it keeps its default' if len(defaults) == 1 else 'they keep their defaults'}",
                       stacklevel=4)
    return kept + given, from_design


def _run(function: str, options: dict, design=None) -> dict:
    """The bench on the options (over a design): the whole answer, or the table's ValueError."""
    for keyword in options:
        if keyword not in _ROWS and keyword not in _FACET_GROUPS:
            raise _unknown(function, keyword)
    options, called = _spread_faces(options)
    # In the table's order, as the command line hands them over: the first refused is named.
    given = [(_ROWS[k]["name"], _option_text(k, options[k], called.get(k, k))) for k in _ROWS if k in options]
    from_design: dict[str, str] = {}
    if design is not None:
        given, from_design = _with_design(design, given)
    reply = _pupils.run(given)
    if "error" in reply:
        problem = reply["error"]
        keyword = _keyword_of(problem["option"])
        raise ValueError(f"{from_design.get(problem['option'], '')}{called.get(keyword, keyword)}: {problem['reason']}")
    answer = reply["ok"]
    answer["options"] = {_keyword_of(name): value for name, value in answer["options"].items()}
    return answer


def _with_signature(function, *, leave_out: tuple[str, ...] = (), first: list[_inspect.Parameter] = ()):
    """The function's signature from the table: a design, then every option a keyword with its
    default."""
    design = [_inspect.Parameter("design", _inspect.Parameter.KEYWORD_ONLY, default=None, annotation=_DESIGN_HINT)]
    parameters = list(first) + (design if _TABLE["takes_design"] else []) + [
        _inspect.Parameter(k, _inspect.Parameter.KEYWORD_ONLY, default=default, annotation=annotation)
        for k, default, annotation in _KEYWORDS
        if k not in leave_out
    ]
    function.__signature__ = _inspect.Signature(parameters, return_annotation=dict)
    return function


# -- the functions ------------------------------------------------------------------------


def options() -> dict[str, dict]:
    """The bench's options by keyword, in the table's order, as the command line has them.

    Each is a dict: ``name`` (the command line's spelling, "f-number"), ``group``, ``label``,
    ``summary``, ``help``, ``unit``, ``kind`` ("number", "whole", "choice", "flag", "tuple"),
    ``rule`` (what it takes, in words), ``choices``, ``optional`` (None is taken: left out),
    ``parts`` and ``part_names`` (a tuple's), ``default`` (as a keyword takes it) and
    ``default_text`` (as the command line shows it).
    """
    return {k: dict(row) for k, row in _ROWS.items()}


def run(*, design=None, **options) -> dict:
    """The whole pupil bench for these options: every answer of ``tolix-preview pupils --json``.

    A dict with the JSON's fields; W wavelengths, 4 facets, 6 pairs:

    - ``module``: the module's description; ``options``: every option as the run used it, by
      keyword (``run(**answer["options"])`` runs it again);
    - ``wavelengths_um`` (W,), ``centre_wavelength_um``, ``focus_from_apex_mm`` (W,: the beam's
      paraxial focus from the apex along the light, in air's lengths); ``stack`` (the surfaces:
      kind, z_mm, before, after, mirror) and ``layout`` (pupil_z_mm, -inf for a telecentric
      beam, lens_z_mm, detector_distance_mm, detector_z_mm, paraxial_detector, travel_after,
      aim_z_mm: where the beam in air is aimed, telecentric, start_z_mm);
    - ``pupils``: see ``pupil_images``; ``separations``: see ``separations``;
      ``band_motion_px`` (4,): see ``band``;
    - ``sensor_layout``: which pupil is which facet: ``layout``, ``turn_deg``, ``signals``
      (``sx``, ``sy``: the formulas), and ``pupils``: ``facet``, ``facet_angle_deg`` and
      ``facet_side`` (the facet about the apex, "+x +y"), ``detector_angle_deg`` and
      ``detector_side`` (its pupil about the detector's centre at the centre wavelength),
      ``sx_weight`` and ``sy_weight`` (its sign in each signal), each of 4;
    - ``modulation``: see ``modulation_response``;
    - ``simulator``: the numbers to enter in a Fourier-optics pyramid simulator at the centre
      wavelength: wavelength_um, pupil_diameter_px, separation_px (opposite pupils, centre to
      centre), modulation_lambda_over_d;
    - ``solver``: None, or with ``pupil_pixels``, ``separation``, ``neighbour_separation`` or
      ``gap`` given what ``solve`` answers;
    - ``tolerance``: None, or with ``tolerance=True`` what ``monte_carlo`` answers;
    - ``warnings``: a list of dicts (kind, facet, other_facet, wavelength_um, rays, gap_px,
      reason, text).

    ``design``: the options to start from, a JSON the bench wrote (its path) or an answer (or
    its ``options``); the keywords given win over it: ``run(design="sensor.json", f_number=30)``.

    Raises TypeError for an unknown keyword or a value of the wrong type, ValueError for a
    value the bench's option table refuses, naming the keyword and the table's reason; for a
    design that cannot be read or holds a bad value, the same naming ``design``.
    """
    return _run("run", options, design)


def pupil_images(*, design=None, **options) -> dict:
    """Each pupil's image on the detector, per wavelength and facet (the options of ``run``).

    Arrays of shape (W, 4) unless said: ``facet``, ``wavelength_um``; ``missing`` (None, or
    why the pupil has no image: "no-arc", "centre-ray-lost", "no-ray-arrives");
    ``centre_mm``, ``centre_px`` (W, 4, 2), where the pupil's centre ray lands; ``centroid_mm``,
    ``centroid_px`` (W, 4, 2), the mean landing of every ray of the image; ``diameter_mm``,
    ``diameter_px``, the mean of the rim's extents across x and y, ``extent_mm`` (W, 4, 2)
    both; ``rays``, the rays of the pupil's grid traced; ``lost``, a dict of (W, 4) counts:
    ``missed``, ``totally_reflected``, ``off_detector``, ``other_facet``; ``outline_mm``, W
    lists of 4 arrays (K, 2): where the rays of the pupil's rim that reached the image land.
    """
    return _run("pupil_images", options, design)["pupils"]


def separations(*, design=None, **options) -> dict:
    """How far the pupils stand apart, per wavelength (the options of ``run``).

    The pairs 1-3, 2-4 (opposite), then the neighbours 1-2, 2-3, 3-4, 4-1: ``facets``
    (W, 6, 2), ``opposite``, ``wavelength_um``, ``centre_mm`` and ``centre_px`` (centre ray
    to centre ray), ``gap_mm`` and ``gap_px`` (between the edges: the separation less the
    mean of the two diameters, negative where they overlap), each (W, 6).
    """
    return _run("separations", options, design)["separations"]


def band(*, design=None, **options) -> dict:
    """How the pupils move across the band (the options of ``run``).

    ``wavelengths_um`` (W,), ``centre_wavelength_um``, ``centre_px`` (W, 4, 2), each pupil's
    centre at each wavelength, and ``band_motion_px`` (4,), the largest distance between a
    pupil's centres at two wavelengths (NaN for a missing pupil).
    """
    answer = _run("band", options, design)
    return {
        "wavelengths_um": answer["wavelengths_um"],
        "centre_wavelength_um": answer["centre_wavelength_um"],
        "centre_px": answer["pupils"]["centre_px"],
        "band_motion_px": answer["band_motion_px"],
    }


def modulation_response(*, design=None, **options) -> dict:
    """The modulated sensor's response in the geometric limit (the options of ``run``).

    ``radius_lambda_over_d`` (as asked, ``modulation``), ``radius_mm`` (lambda N times it, at
    the centre wavelength ``wavelength_um``), ``points``; ``shares`` (4,), each facet's part
    of the modulation circle's points (one on a ridge half to each facet beside it), each
    pupil's flux; ``sweep`` (T, 3), rows of [tip, Sx, Sy] for
    the circle moved along the detector's +x by tips from -2 to +2 modulation radii, with the
    layout's signals: in the square Sx = (I1 + I4 - I2 - I3) / sum I and
    Sy = (I1 + I2 - I3 - I4) / sum I, on the axes Sx = (I1 - I3) / sum I and
    Sy = (I2 - I4) / sum I; ``slope_x``, ``slope_y``, the slopes at zero per modulation
    radius, the whole circle's for every count (a perfect pyramid gives 2/pi in the square,
    sqrt(2)/pi on the axes). A ``modulation`` of 0 is refused: unmodulated, the response is
    a step at the apex.
    """
    return _run("modulation_response", options, design)["modulation"]


def solve(separation=None, *, design=None, **options) -> dict:
    """The solvers for what a designer fixes (the other options of ``run``), at the centre
    wavelength, found on the traced model: ``pupil_pixels``, the lens focal length that makes
    the pupils that many pixels across (the detector in the pupil's image); and one distance
    between the pupils, ``separation`` (opposite pupils' centres), ``neighbour_separation``
    (neighbouring pupils' centres) or ``gap`` (between neighbouring pupils' edges), the base
    angle for it. Given both, the focal length is solved first and the base angle on it, in
    turn until both hold. With ``apply=True`` every answer of ``run`` is the solved
    design's, and its ``options`` the solved values. The aims may also come from a ``design``.

    ``separation_px`` (opposite pupils' centres, as asked, else None), ``target`` (the option
    of the distance asked for, or None) and ``target_px``, ``pupil_px`` (as asked, or None);
    ``focal_length`` (None, or ``solved``, ``focal_length_mm``, ``pupil_px`` traced there,
    ``thin_lens_mm`` the thin-lens estimate, ``evaluations``, ``problem``: None, or why it
    is not solved); ``rounds`` and ``angles_focal_length_mm``, the focal length the base
    angles are solved on; ``base_angle``, the equal base angle of the first pyramid face
    (None without a distance): ``solved``, ``base_angle_deg``, ``separation_px`` and
    ``target_px`` (traced there), ``thin_prism_deg`` (the thin-prism estimate),
    ``evaluations``, ``problem``; ``glass_pair``, for ``preset="two-glasses"`` (else None):
    the pair of equal base angles of the two faces with the least band motion: ``solved``,
    ``base_angle_deg``, ``second_base_angle_deg`` (negative: a hollow), ``separation_px``,
    ``target_px``, ``band_motion_px``, ``thin_prism_deg``, ``thin_prism_second_deg``,
    ``evaluations``, ``problem``; ``solved``, the solved design's values by keyword as
    ``run`` takes them with "_" written "-" (``lens-focal-length``, ``angle-b1`` ...);
    ``applied``; ``fit`` (None, or ``fits``, ``pupil_px``, ``gap_px`` and ``span_px`` (2,),
    the pixels the solved design's four pupils need across x and y).
    """
    if separation is not None:
        options = {**options, "separation": separation}
    asked = any(options.get(k) is not None for k in _SOLVER_AIMS)
    if not asked and design is None:
        raise TypeError("solve() needs what to solve for: " + ", ".join(_SOLVER_AIMS[:-1]) + " or " + _SOLVER_AIMS[-1])
    solver = _run("solve", options, design)["solver"]
    if solver is None:
        raise TypeError("solve() needs what to solve for: " + ", ".join(_SOLVER_AIMS[:-1]) + " or " + _SOLVER_AIMS[-1] +
                        " (the design asks for none)")
    return solver


# What the solvers take as aims, as keywords.
_SOLVER_AIMS = ("pupil_pixels", "separation", "neighbour_separation", "gap")


def monte_carlo(*, design=None, **options) -> dict:
    """A Monte Carlo of polishing and alignment errors (the options of ``run``; ``draws``,
    ``seed``, ``sigma_base_angle``, ``sigma_cross_tilt`` and ``sigma_focus`` set it up).

    Each draw gives every facet of every pyramid face a base-angle offset and a cross tilt and
    moves the focus off the apex; each pupil's centre ray at the centre wavelength then lands
    beside the undisturbed one, its misregistration. The same seed gives the same draws on
    every machine.

    ``draws``, ``draws_done``, ``stopped``, ``seed``, ``sigma_base_angle_arcsec``,
    ``sigma_cross_tilt_arcsec``, ``sigma_focus_um``; ``pupils``: ``facet``, ``nominal_px``
    (4, 2), the undisturbed landings, ``rms_px`` and ``p95_px`` (4,), the misregistration's
    root mean square and 95th percentile, ``missing_draws``; ``separations``: ``facets``
    (6, 2), ``nominal_px``, ``mean_px``, ``sd_px``, ``min_px``, ``max_px`` (6,) over the draws;
    ``offsets_px`` (4, D, 2), each draw's misregistration of each pupil (NaN where missing).
    """
    if "tolerance" in options:
        raise TypeError("monte_carlo() runs the Monte Carlo itself: leave out tolerance")
    return _run("monte_carlo", {**options, "tolerance": True}, design)["tolerance"]


# -- what help() shows: the signatures and the options, from the table --------------------


def _rule_for_keyword(row: dict) -> str:
    """The table's rule as a keyword takes it: a flag True or False, a tuple's parts in
    parentheses ("(MIN, MAX, STEPS) with MIN ..." for "MIN:MAX:STEPS with MIN ...")."""
    if row["kind"] == "flag":
        return "True or False"
    if row["kind"] == "tuple":
        joined = row["separator"].join(row["part_names"])
        return row["rule"].replace(joined, f"({', '.join(row['part_names'])})", 1)
    return row["rule"]


def _options_text() -> str:
    lines = ["Options (keyword = default: what it is; what it takes):"]
    if _TABLE["takes_design"]:
        lines += ["", "    design = None"]
        lines += _textwrap.wrap(_DESIGN_HELP, width=84, initial_indent="        ", subsequent_indent="        ")
    group = None
    for keyword, default, _ in _KEYWORDS:
        facets = _FACET_GROUPS.get(keyword)
        row = _ROWS[facets[0] if facets else keyword]
        if row["group"] != group:
            group = row["group"]
            lines += ["", _GROUP_TITLES.get(group, group)]
        unit = f", in {row['unit']}" if row["unit"] else ""
        if facets:
            what = (f"all four of {facets[0]} to {facets[-1]} at once{unit}: one number for every facet, or four "
                    f"(facets 1 to 4); not together with any of them")
        else:
            what = f"{row['summary']}{unit}; {_rule_for_keyword(row)}"
        lines.append(f"    {keyword} = {default!r}")
        lines += _textwrap.wrap(what, width=84, initial_indent="        ", subsequent_indent="        ")
    return "\n".join(lines)


_with_signature(run)
_with_signature(pupil_images)
_with_signature(separations)
_with_signature(band)
_with_signature(modulation_response)
_with_signature(
    solve,
    leave_out=("separation",),
    first=[_inspect.Parameter("separation", _inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None,
                              annotation=_typing.Optional[float])],
)
_with_signature(monte_carlo, leave_out=("tolerance",))
run.__doc__ += "\n" + _textwrap.indent(_options_text(), "    ")


def __dir__() -> list[str]:
    """What dir() and a shell's completion show: the API alone."""
    return list(__all__)
