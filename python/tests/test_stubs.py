"""The type stubs against the package: every public name stubbed, every
stubbed function and method with the parameters the package's own has."""

import ast
import inspect
from pathlib import Path

import transkit

STUBS = ast.parse((Path(transkit.__file__).parent / "__init__.pyi").read_text())


def stubbed(nodes):
    return {n.name: n for n in nodes if isinstance(n, (ast.FunctionDef, ast.ClassDef))}


def parameters(function):
    args = function.args
    names = [a.arg for a in args.posonlyargs + args.args + args.kwonlyargs]
    return [n for n in names if n != "self"], args.kwarg is not None


def test_every_public_name_is_stubbed_and_typed():
    top = stubbed(STUBS.body)
    assigned = {t.target.id for t in STUBS.body if isinstance(t, ast.AnnAssign)}
    imported = {a.asname or a.name for n in STUBS.body if isinstance(n, ast.ImportFrom)
                for a in n.names}
    for name in transkit.__all__:
        assert name in top or name in assigned or name in imported, name
    assert (Path(transkit.__file__).parent / "py.typed").exists()


def test_stubbed_parameters_are_the_packages():
    checked = 0
    for name, node in stubbed(STUBS.body).items():
        real = getattr(transkit, name)
        pairs = [(node, real)] if isinstance(node, ast.FunctionDef) else [
            (method, getattr(real, method.name)) for method in node.body
            if isinstance(method, ast.FunctionDef) and not method.decorator_list]
        for stub, function in pairs:
            names, has_kwargs = parameters(stub)
            signature = inspect.signature(function)
            real_names = [p for p, v in signature.parameters.items()
                          if v.kind is not inspect.Parameter.VAR_KEYWORD and p != "self"]
            real_kwargs = any(v.kind is inspect.Parameter.VAR_KEYWORD
                              for v in signature.parameters.values())
            if real_kwargs and not has_kwargs:
                # Limits spelt out in the stub where the package takes **.
                names = [n for n in names if not n.startswith("max_")]
                has_kwargs = True
            assert (names, has_kwargs) == (real_names, real_kwargs), f"{name}.{stub.name}"
            checked += 1
    assert checked > 15
