#!/usr/bin/env python3
"""scripts/house-check against small trees: one that keeps every rule passes,
and each planted break is reported at its line (and only the planted ones)."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(sys.argv[1])

CLEAN = {
    "src/core/geometry.hpp": "inline constexpr int LOGICAL_W = 960;\n",
    "src/core/numbers.hpp": "int _round(double v);\n",
    "src/core/numbers.cpp": "int f() { return _round(1.5); }  // 960 in a comment\n",
    "tests/core/test_numbers.cpp": "int g() { return core::_round(2.0) + 480; }\n",
    "src/fx/text.cpp": 'const char* s = "960 x 680"; // #if _WIN32 in a comment\n',
    "src/platform/os.cpp": "#if defined(_WIN32)\nint x;\n#endif\n",
    "src/app/short.cpp": "void f() {\n" + "  int a = 0;\n" * 60 + "}\n",
    "src/app/view.hpp": "struct Plain { int x = 0; };\nclass A {\n public:\n  int x() const;\n  A& operator=(const A&) = delete;\n"
    "  void f(int a = {}, int b = 1);\n private:\n  int x_ = 0;\n};\n",
}

BROKEN = {
    "src/render/draw.cpp": ("int h() { return core::_round(0.5); }\n", 1, "core::_round is a helper of another module"),
    "src/screens/panel.cpp": ("int c = 480;\n", 1, "the literal 480"),
    "tools/t/main.cpp": ("\n\nint w = 680;\n", 3, "the literal 680"),
    "src/storage/io.cpp": ("#ifdef __linux__\n#endif\n", 1, "__linux__ is tested outside src/platform/"),
    "src/app/long.cpp": ("void f() {\n" + "  int a = 0;\n" * 61 + "}\n", 1, "a function of 61 lines"),
    "src/render/r.hpp": ("class R {\n public:\n  int tick = 0;\n};\n", 3, "R shows the data field `int tick = 0`"),
    "src/app/b.hpp": ("class B {\n public:\n  int n{3};\n};\n", 3, "B shows the data field `int n`"),
}


def run(tree):
    with tempfile.TemporaryDirectory() as d:
        root = Path(d)
        for rel, text in tree.items():
            (root / rel).parent.mkdir(parents=True, exist_ok=True)
            (root / rel).write_text(text)
        p = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
        return p.returncode, p.stdout.splitlines()


def main():
    failures = []
    code, lines = run(CLEAN)
    if code != 0 or lines:
        failures.append(f"clean tree: status {code}, findings {lines}")
    tree = dict(CLEAN)
    tree.update({rel: text for rel, (text, _, _) in BROKEN.items()})
    code, lines = run(tree)
    if code != 1:
        failures.append(f"broken tree: status {code}")
    for rel, (_, line, what) in BROKEN.items():
        if not any(l.startswith(f"{rel}:{line}:") and what in l for l in lines):
            failures.append(f"not reported: {rel}:{line}: {what}")
    if len(lines) != len(BROKEN):
        failures.append(f"expected {len(BROKEN)} findings, got {lines}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
