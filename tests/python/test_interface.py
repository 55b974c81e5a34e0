"""The module's face: the stub an editor reads says what the module takes, and every public
name has its documentation."""

import ast
import inspect
from pathlib import Path

import pytest

import mirl

STUB = Path(mirl.__file__).with_name("__init__.pyi")


def stub_functions() -> dict[str, ast.FunctionDef]:
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    functions = {}
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            functions[node.name] = node
        elif isinstance(node, ast.ClassDef):
            for member in node.body:
                if isinstance(member, ast.FunctionDef):
                    functions[f"{node.name}.{member.name}"] = member
    return functions


def stub_all() -> list[str]:
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    for node in tree.body:
        if isinstance(node, ast.Assign) and node.targets[0].id == "__all__":
            return ast.literal_eval(node.value)
    return []


def parameters_of_stub(function: ast.FunctionDef) -> list[tuple[str, str]]:
    arguments = function.args
    names = [(a.arg, "POSITIONAL_OR_KEYWORD") for a in arguments.args]
    names += [(a.arg, "KEYWORD_ONLY") for a in arguments.kwonlyargs]
    return [(name, kind) for name, kind in names if name not in ("self", "cls")]


def test_the_stub_names_what_the_module_exports():
    assert stub_all() == mirl.__all__
    for name in mirl.__all__:
        assert inspect.getdoc(getattr(mirl, name)), f"{name} has no docstring"


@pytest.mark.parametrize("name", sorted(stub_functions()))
def test_the_stub_takes_the_parameters_the_module_takes(name):
    target = mirl
    for part in name.split("."):
        target = getattr(target, part)
    signature = inspect.signature(target)
    actual = [(p.name, p.kind.name) for p in signature.parameters.values() if p.name != "self"]
    assert parameters_of_stub(stub_functions()[name]) == actual
    assert inspect.getdoc(target)
