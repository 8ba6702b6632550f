"""The pupil bench's options on an example's command line: ``--design FILE`` (a JSON the bench
wrote: ``tolix-preview pupils --json``, the page's "Save design (JSON)") and every option of
the bench as ``tolix-preview pupils`` spells it (``--f-number 30``, ``--band 0.6:0.9:4``,
``--detector-pixels 320x256``, ``--mirror`` and ``--no-mirror``), made from the bench's own
option table (``tolix.pupils.options()``), so an option the bench gains is here too. The
options given win over the design's.

    parser = argparse.ArgumentParser(usage=USAGE)
    add_bench_options(parser)
    design, keywords = bench_options(parser.parse_args())
    tolix.pupils.run(design=design, **keywords)
"""

from __future__ import annotations

import argparse
import re

import tolix

_NUMBER = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?|[+-]?(inf|infinity|nan)", re.I)
_WHOLE = re.compile(r"[+-]?\d+")
_METAVARS = {"number": "NUMBER", "whole": "N", "text": "TEXT"}

# The usage line of an example with the bench's options: --help lists them.
USAGE = "%(prog)s [-h] [OUTPUT_FOLDER] [--design FILE] [--OPTION VALUE ...]"


def _read(kind: str, text: str, row: dict):
    """One value of a kind as the command line reads it, or argparse's error with the rule."""
    text = text.strip()
    if kind == "number" and _WHOLE.fullmatch(text):
        return int(text)  # as typed: the bench's messages show it so
    if kind == "number" and _NUMBER.fullmatch(text):
        return float(text)
    if kind == "whole" and _WHOLE.fullmatch(text):
        return int(text)
    if kind in ("text", "choice"):
        return text
    raise argparse.ArgumentTypeError(f"must be {row['rule']}, not {text!r}")


def _reader(row: dict):
    """The function that reads an option's text into the value its keyword takes."""
    def read(text: str):
        if row["optional"] and text.strip() == "":
            return None  # an optional number left out, as --glass-index '' leaves it
        if row["kind"] != "tuple":
            return _read(row["kind"], text, row)
        parts = text.split(row["separator"])
        if len(parts) != len(row["parts"]):
            raise argparse.ArgumentTypeError(f"must be {row['rule']}, not {text!r}")
        return tuple(_read(kind, part, row) for kind, part in zip(row["parts"], parts))
    read.__name__ = row["name"]  # what argparse names in its message
    return read


def add_bench_options(parser: argparse.ArgumentParser, leave_out: tuple[str, ...] = ()) -> None:
    """--design and the bench's options, by group, but those the example sets itself
    (`leave_out`, by keyword)."""
    parser.add_argument("--design", metavar="FILE",
                        help="start from the options of a JSON the bench wrote (tolix-preview pupils --json, the "
                             "page's \"Save design (JSON)\"); the options given here win over the file's")
    groups = {}
    for keyword, row in tolix.pupils.options().items():
        if keyword in leave_out:
            continue
        group = groups.setdefault(row["group"], parser.add_argument_group(f"the bench's {row['group']} options"))
        text = f"{row['summary']}" + (f", in {row['unit']}" if row["unit"] else "") + \
            f" [default: {row['default_text'] or 'none'}]"
        if row["kind"] == "flag":
            group.add_argument(f"--{row['name']}", dest=keyword, action=argparse.BooleanOptionalAction, default=None,
                               help=text)
        else:
            shape = row["separator"].join(row["part_names"]) if row["kind"] == "tuple" else None
            group.add_argument(f"--{row['name']}", dest=keyword, type=_reader(row), default=None,
                               choices=row["choices"] or None, metavar=shape or _METAVARS.get(row["kind"]), help=text)


def bench_options(args: argparse.Namespace) -> tuple[str | None, dict]:
    """The design given (or None) and the keywords of the options given."""
    keywords = {k: getattr(args, k) for k in tolix.pupils.options() if getattr(args, k, None) is not None}
    return args.design, keywords


def bench_error(parser: argparse.ArgumentParser, error: Exception) -> None:
    """The bench's refusal of a value as the example's own error, naming the option as it was
    typed (--f-number for the bench's f_number), and exit code 2."""
    message = str(error)
    named = re.match(r"([a-z_0-9]+)(?=: )", message)
    if named and named[1] in tolix.pupils.options():
        message = "--" + tolix.pupils.options()[named[1]]["name"] + message[named.end():]
    parser.exit(2, f"{parser.prog}: error: {message}\n")
