"""tolix.pupils' answers, every number as its bits, for scripts/dev/compare_outputs.py: run by
the interpreter the package is built for, with the build's package first on its path.

    PYTHONPATH=BUILD/native/python python3 pupil_answers.py CASES.json

Each case: {name, keywords} (tolix.pupils.run's keywords, tuples as lists), or {name, keywords,
refused: true} for keywords it must refuse (the error's type and text are the answer). Prints
one JSON object: case name -> the answer with every array as dtype, shape and bytes in hex and
every float as float.hex().
"""
import json
import sys

import numpy as np

import tolix
import tolix.pupils


def plain(value):
    if isinstance(value, np.ndarray) and value.dtype == object:
        return {"dtype": "object", "shape": list(value.shape), "items": plain(value.tolist())}
    if isinstance(value, np.ndarray):
        return {"dtype": str(value.dtype), "shape": list(value.shape), "bytes": value.tobytes().hex()}
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, bool) or value is None or isinstance(value, (int, str)):
        return value
    if isinstance(value, (float, np.floating)):
        return float(value).hex()
    if isinstance(value, np.integer):
        return int(value)
    return repr(value)


def keywords_of(case):
    return {k: tuple(v) if isinstance(v, list) else v for k, v in case["keywords"].items()}


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        cases = json.load(f)
    answers = {"options": plain(tolix.pupils.options())}
    for case in cases:
        if case.get("refused"):
            try:
                tolix.pupils.run(**keywords_of(case))
                answers[case["name"]] = "not refused"
            except (TypeError, ValueError) as e:
                answers[case["name"]] = f"{type(e).__name__}: {e}"
        else:
            answers[case["name"]] = plain(tolix.pupils.run(**keywords_of(case)))
    json.dump(answers, sys.stdout)


if __name__ == "__main__":
    main()
