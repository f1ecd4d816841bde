#!/usr/bin/env python3
"""Prints which test executables failed, with their failing cases, and one closing count line."""
import re
import sys
import xml.etree.ElementTree as ET


def main(path):
    try:
        suite = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"no test results: {error}")
        return 1
    passed, failed = [], []
    for case in suite.iter("testcase"):
        (failed if case.get("status") == "fail" or case.find("failure") is not None else passed).append(case)
    print("\nSummary")
    for case in failed:
        output = case.findtext("system-out") or ""
        cases = sorted(set(re.findall(r"^\[  FAILED  \] (\S+)", output, re.M)))
        print(f"  FAILED {case.get('name')}: {', '.join(cases) or 'see its output above'}")
    print(f"{len(passed)} passed, {len(failed)} failed")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
