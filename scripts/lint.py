#!/usr/bin/env python3
"""Source checks that the compiler does not make.

g++ 12 destroys the temporaries of a co_await operand twice. A lambda that captures by value, or
any other temporary that owns memory, written inline in the operand is then freed twice. Build such
a wait as a named local first and co_await the local:

    engine::WaitUntil wait([state] { return state->done; });
    co_await std::move(wait);

This check flags co_await operands holding a lambda with a by-value capture, a string literal, or a
tween made in place (a shared pointer); await a named tween instead.

JSON is read through engine::ParseJson (engine/json), which refuses documents nested deep enough
to exhaust the stack when they are copied or printed. A direct nlohmann parse call elsewhere in
the program's code is flagged (tests and tools may parse their own files).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["engine", "kit", "game", "gates", "platform", "ads", "studio_sdk", "sdk", "app", "tools", "tests"]
CAPTURE = re.compile(r"\[([^\]]*)\]\s*(\(|\{|mutable)")
RAW_JSON_PARSE = re.compile(r"\b(?:nlohmann::(?:ordered_)?json|json|Json|ordered_json)::parse\s*\(")
JSON_READER = pathlib.Path("engine") / "json"
MADE_TWEEN = re.compile(r"\b(Tween[A-Z]\w*|CreateSequence|DelayedCall|FromTo|make_shared)\s*[<(]|\.To\s*<")


def operands(text):
    for m in re.finditer(r"\bco_await\b", text):
        end = text.find(";", m.end())
        yield m.start(), text[m.end(): end if end >= 0 else len(text)]


def by_value(captures):
    for part in (p.strip() for p in captures.split(",")):
        if part and part not in ("&", "this") and not part.startswith("&"):
            return True
    return False


def main():
    problems = []
    for folder in FOLDERS:
        base = ROOT / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp") or "build" in path.parts:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            code = re.sub(r"//[^\n]*", "", text)
            relative = path.relative_to(ROOT)
            if folder not in ("tests", "tools") and JSON_READER not in relative.parents:
                for m in RAW_JSON_PARSE.finditer(code):
                    line = code.count("\n", 0, m.start()) + 1
                    problems.append(f"{relative}:{line}: JSON parsed directly; use engine::ParseJson, which "
                                    "refuses documents nested too deep")
            for pos, operand in operands(code):
                line = code.count("\n", 0, pos) + 1
                if any(by_value(c.group(1)) for c in CAPTURE.finditer(operand)) or '"' in operand or MADE_TWEEN.search(operand):
                    problems.append(f"{path.relative_to(ROOT)}:{line}: co_await operand owns a temporary "
                                    "(by-value capture, string or tween); build it as a named local first")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
