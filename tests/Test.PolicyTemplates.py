#!/usr/bin/env python3
"""The administrative templates against the program's reading of policies: every value a
policy or one of its elements writes is one the program reads, under its key and within its
range, and every value the program reads is written by a policy; every string and presentation
the ADMX names is in each ADML, and each presentation shows exactly its policy's elements.
Usage: Test.PolicyTemplates.py REPOSITORY"""
import os
import re
import sys
import xml.etree.ElementTree as ET

NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def program_rules(root):
    """The program's values as its reader lists them: name -> (low, high)."""
    source = open(os.path.join(root, "core", "Core.Policies.cpp"), encoding="utf-8").read()
    header = open(os.path.join(root, "core", "Core.Policies.h"), encoding="utf-8").read()
    key = re.search(r'constexpr const wchar_t\* Key = L"(.*?)";', header).group(1).replace("\\\\", "\\")
    table = re.search(r"AllRules\{\{(.*?)\}\};", source, re.S).group(1)
    constants = {"LargestHotKey": int(re.search(r"LargestHotKey = (0x[0-9A-Fa-f]+)", source).group(1), 16)}
    rules = {}
    for name, low, high in re.findall(r'\{L"(\w+)", (\w+), (\w+)', table):
        rules[name] = tuple(constants[v] if v in constants else int(v, 0) for v in (low, high))
    return key, rules


def numbers(element):
    """The decimal values an element of a policy can write."""
    return [int(d.get("value")) for d in element.iter(f"{{{NS['p']}}}decimal")]


def written_values(policy):
    """(value name, the numbers it may take or a (min, max) range) for a policy and its elements."""
    result = []
    if policy.get("valueName"):
        values = []
        for tag in ("enabledValue", "disabledValue"):
            part = policy.find(f"p:{tag}", NS)
            check(part is not None, f"{policy.get('name')}: no {tag}")
            if part is not None:
                values += numbers(part)
        result.append((policy.get("valueName"), values))
    elements = policy.find("p:elements", NS)
    for element in [] if elements is None else list(elements):
        tag = element.tag.split("}")[1]
        if tag == "decimal":
            result.append((element.get("valueName"), (int(element.get("minValue", 0)), int(element.get("maxValue", 9999)))))
        elif tag == "enum":
            result.append((element.get("valueName"), [v for item in element.findall("p:item", NS) for v in numbers(item)]))
        elif tag == "boolean":
            result.append((element.get("valueName"), numbers(element)))
        else:
            check(False, f"{policy.get('name')}: element {tag} is not one the check knows")
    return result


def main():
    root = sys.argv[1]
    folder = os.path.join(root, "packaging", "policies")
    key, rules = program_rules(root)
    check(len(rules) >= 4, f"the program's table of values was not found ({len(rules)})")
    admx = ET.parse(os.path.join(folder, "Solvane.admx")).getroot()
    policies = admx.findall("p:policies/p:policy", NS)
    check(policies, "no policies in the ADMX")
    written = set()
    for policy in policies:
        name = policy.get("name")
        check(policy.get("key") == key, f"{name}: key {policy.get('key')} is not the program's {key}")
        check(policy.get("class") == "Both", f"{name}: not for both the machine and the user")
        check(policy.find("p:parentCategory", NS) is not None, f"{name}: in no category")
        values = written_values(policy)
        check(values, f"{name}: writes no value")
        for value, taken in values:
            check(value in rules, f"{name}: writes {value}, which the program does not read")
            if value not in rules:
                continue
            written.add(value)
            low, high = rules[value]
            inside = low <= taken[0] and taken[1] <= high if isinstance(taken, tuple) else all(low <= v <= high for v in taken) and taken
            check(inside, f"{name}: {value} may be {taken}, the program takes {low}..{high}")
    check(written == set(rules), f"read by the program but written by no policy: {sorted(set(rules) - written)}")

    strings = set(re.findall(r"\$\(string\.(\w+)\)", ET.tostring(admx, encoding="unicode")))
    adml_files = [os.path.join(dirpath, f) for dirpath, _, files in os.walk(folder) for f in files if f.endswith(".adml")]
    check(any(os.path.basename(os.path.dirname(f)) == "en-US" for f in adml_files), "no en-US ADML")
    for adml_path in adml_files:
        where = os.path.relpath(adml_path, folder)
        adml = ET.parse(adml_path).getroot()
        have = {s.get("id") for s in adml.findall("p:resources/p:stringTable/p:string", NS)}
        check(strings <= have, f"{where}: strings missing: {sorted(strings - have)}")
        presentations = {p.get("id"): p for p in adml.findall("p:resources/p:presentationTable/p:presentation", NS)}
        for policy in policies:
            reference = policy.get("presentation")
            elements = policy.find("p:elements", NS)
            ids = set() if elements is None else {e.get("id") for e in elements}
            if not reference:
                check(not ids, f"{policy.get('name')}: elements without a presentation")
                continue
            pid = re.fullmatch(r"\$\(presentation\.(\w+)\)", reference).group(1)
            check(pid in presentations, f"{where}: presentation {pid} missing")
            if pid in presentations:
                shown = {c.get("refId") for c in presentations[pid]}
                check(shown == ids, f"{where}: presentation {pid} shows {sorted(shown)}, the policy has {sorted(ids)}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(policies)} policies, {len(rules)} values, {len(adml_files)} ADML files checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
