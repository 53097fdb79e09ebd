"""Makes the library's module definitions from its public header.

usage: export_names.py HEADER EXPORTS.def IMPORTS.def [UNDECORATED-NAME@BYTES...]

Hosts link to the names that a Microsoft compiler gives the header's functions, while the code is compiled by MinGW,
which names them differently. Clang knows both conventions.
"""

import json
import pathlib
import subprocess
import sys
import tempfile

# All that the header needs of Windows; the real header does not compile for Microsoft's convention.
WINDOWS_TYPES = """
#define WINAPI __stdcall
#define WINAPIV __cdecl
#define CALLBACK __stdcall
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef void* HANDLE;
typedef unsigned long DWORD;
typedef unsigned int UINT, WPARAM;
typedef long LPARAM;
"""


def functions(node):
    if node.get("kind") == "FunctionDecl":
        yield node["mangledName"]
    else:
        for child in node.get("inner", []):
            yield from functions(child)


def symbols(header, target):
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "windows.h").write_text(WINDOWS_TYPES)
        command = ["clang", "-target", target, "-x", "c++", "-I", folder, "-fsyntax-only", "-Xclang", "-ast-dump=json"]
        return list(functions(json.loads(subprocess.check_output(command + [header]))))


def main(header, exports_file, imports_file, *undecorated):
    exports = [f"{name.split('@')[0]}={name} PRIVATE" for name in undecorated]
    imports = []
    for theirs, ours in zip(symbols(header, "i686-pc-windows-msvc"), symbols(header, "i686-w64-mingw32"), strict=True):
        ours = ours[1:]  # A definition file leaves out the leading underscore.
        exports.append(f'"{theirs}"={ours}')
        imports.append(f'{ours} == "{theirs}"')
    for path, lines in (exports_file, exports), (imports_file, imports):
        pathlib.Path(path).write_text("\n".join(['LIBRARY "Portwright.ocx"', "EXPORTS", *lines, ""]))


main(*sys.argv[1:])
