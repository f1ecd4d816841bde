#!/usr/bin/env python3
"""Runs the probe under Wine against Solvane64.exe, Solvane32.exe and the bare tray programs,
alternating, several runs each, and prints one table: median, minimum, maximum and the ratio
to the bare program of the same build. The bare program with the common controls 6 shows what
those cost under Wine by themselves; the one with a COM apartment, GDI+ and one of the program's
strips decoded is the floor of the program's design, and each program's ratio to it stands beside
the bare one. Both are started, not driven. Usage: bench.py BUILD_DIR RUNS TOGGLES"""
import os
import statistics
import subprocess
import sys
import tempfile

build, runs, toggles = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
wine = "/usr/lib/wine/wine64"
probe = os.path.join(build, "x64", "probe.exe")
programs = {
    "BareTray64": os.path.join(build, "x64", "BareTray64.exe"),
    "BareControls64": os.path.join(build, "x64", "BareControls64.exe"),
    "BareDesign64": os.path.join(build, "x64", "BareDesign64.exe"),
    "Solvane64": os.path.join(build, "x64", "Solvane64.exe"),
    "BareTray32": os.path.join(build, "x86", "BareTray32.exe"),
    "BareControls32": os.path.join(build, "x86", "BareControls32.exe"),
    "BareDesign32": os.path.join(build, "x86", "BareDesign32.exe"),
    "Solvane32": os.path.join(build, "x86", "Solvane32.exe"),
}
floor = {name: "BareTray" + name[-2:] for name in programs}
design_floor = {name: "BareDesign" + name[-2:] for name in programs}
driven = [name for name in programs if not name.startswith(("BareControls", "BareDesign"))]


def parse(out):
    figures = {}
    for line in out.splitlines():
        name, _, value = line.partition(" ")
        try:
            figures[name] = float(value)
        except ValueError:
            figures[name] = value
    return figures


marks_folder = tempfile.mkdtemp(prefix="solvane-timeline-")


def windows(path):
    return "Z:" + path.replace("/", "\\")


def with_timeline(run):
    """Runs run(environment) with the program's timeline asked for; returns what it returned and
    the marks, in order, as (name, milliseconds on the performance clock)."""
    path = os.path.join(marks_folder, "marks.txt")
    if os.path.exists(path):
        os.remove(path)
    result = run(dict(os.environ, SOLVANE_TIMELINE=windows(path)))
    marks = []
    if os.path.exists(path):
        for line in open(path):
            name, _, value = line.rstrip("\n").rpartition(" ")
            marks.append((name, float(value)))
    return result, marks


def measure(exe, mode):
    args = [wine, probe, windows(exe), mode] + ([str(toggles)] if mode == "full" else [])

    def run(env):
        return parse(subprocess.run(args, capture_output=True, text=True, timeout=3600, stdin=subprocess.DEVNULL, env=env).stdout)

    figures, marks = with_timeline(run)
    figures["marks"] = marks
    return figures


def count_gdi(arch, loader):
    """The main form's live GDI objects, counted in its own process by form_gdi.exe."""
    args = [loader, os.path.join(build, arch, "form_gdi.exe"), str(toggles)]

    def run(env):
        return parse(subprocess.run(args, capture_output=True, text=True, timeout=3600, stdin=subprocess.DEVNULL, env=env).stdout)

    figures, marks = with_timeline(run)
    figures["marks"] = marks
    return figures


def with_autostart(name, switch):
    """Switches autostart with the program's own command line, so that the start-ups after it find
    it as a user who ticked it does."""
    loader = wine if name.endswith("64") else "wine"
    code = subprocess.run([loader, programs[name], switch], capture_output=True, timeout=600, stdin=subprocess.DEVNULL).returncode
    if code != 0:
        print(f"{name} {switch} ended with {code}", file=sys.stderr)
    return code == 0


# Every switch the program has shown in the flyout and the menu, as a user who chose them all has
# it; without the value the program shows the design's five rows.
EVERY_SWITCH = ("SharingFrame,Wallpaper,Animations,UIEffects,SmoothScrolling,DarkMode,Transparency,DragFullWindows,"
                "FontSmoothing,DropShadow,MinimizeAnimation,MenuAnimation,TooltipAnimation,ComboBoxAnimation,CursorShadow,SelectionFade")


def show_every_switch(every):
    """Stores the user's choice of rows: every switch, or none stored (the design's five)."""
    if every:
        args = [wine, "reg", "add", "HKCU\\Software\\Solvane", "/v", "Shown Switches", "/t", "REG_SZ", "/d", EVERY_SWITCH, "/f"]
    else:
        args = [wine, "reg", "delete", "HKCU\\Software\\Solvane", "/v", "Shown Switches", "/f"]
    subprocess.run(args, capture_output=True, timeout=600, stdin=subprocess.DEVNULL)


def measure_with_every_switch(exe, mode):
    show_every_switch(True)
    try:
        return measure(exe, mode)
    finally:
        show_every_switch(False)


samples = {name: [] for name in programs}
# With autostart on, the start-up's question finds the entry: the figures of a logon start. Its
# runs stand among the others, each right after the same program's run with it off, so that the
# two are taken in the same conditions and can be compared.
autostarted = {"Solvane64": [], "Solvane32": []}
# With every switch shown, right after the same program's run with the design's rows.
every_switch = {"Solvane64": [], "Solvane32": []}
order = list(programs)
for run in range(runs):
    # Each run starts with another program, so that no one always runs warm or cold.
    for name in order[run % len(order):] + order[:run % len(order)]:
        samples[name].append(measure(programs[name], "startup"))
        print(f"run {run + 1}/{runs}: {name} started in {samples[name][-1].get('startup_idle_ms', -1):.0f} ms", file=sys.stderr)
        if name in every_switch:
            every_switch[name].append(measure_with_every_switch(programs[name], "startup"))
        if name in autostarted and with_autostart(name, "-Autorun"):
            autostarted[name].append(measure(programs[name], "startup"))
            with_autostart(name, "-DelAutorun")
            print(f"run {run + 1}/{runs}: {name} with autostart on started in {autostarted[name][-1].get('startup_idle_ms', -1):.0f} ms",
                  file=sys.stderr)

full = {}
for name in driven:
    print(f"long run of {name} ({toggles} toggles, 2 x 30 s idle) ...", file=sys.stderr)
    full[name] = measure(programs[name], "full")

full_every_switch = {}
for name in every_switch:
    print(f"long run of {name} with every switch shown ...", file=sys.stderr)
    full_every_switch[name] = measure_with_every_switch(programs[name], "full")

gdi = {}
for name, arch, loader in [("Solvane64", "x64", wine), ("Solvane32", "x86", "wine")]:
    print(f"GDI objects of {name}'s form ({toggles} toggles) ...", file=sys.stderr)
    gdi[name] = count_gdi(arch, loader)

rows = []


def row(label, name, values, unit, ratio=True, key=None):
    values = [v for v in values if isinstance(v, float) and v >= 0]
    if not values:
        rows.append((label, name, "-", "-", "-", unit, "-", "-"))
        return
    med = statistics.median(values)
    key = key or label_key.get(label)

    def relative(floors):
        base = [s.get(key) for s in samples[floors[name]]] if ratio and key else []
        base = [v for v in base if isinstance(v, float) and v > 0]
        return f"{med / statistics.median(base):.2f}x" if base else "-"

    # Beside the bare program's ratio, the program's own to the floor of its design.
    design = relative(design_floor) if name.startswith("Solvane") else "-"
    rows.append((label, name, f"{med:.1f}", f"{min(values):.1f}", f"{max(values):.1f}", unit, relative(floor), design))


label_key = {"start-up to idle": "startup_idle_ms", "start-up to tray icon": "startup_tray_ms",
             "private memory after start-up": "private_kb_start", "resident set after start-up": "resident_kb_start"}
for name in programs:
    for label, key in label_key.items():
        unit = "ms" if key.endswith("_ms") else "kB"
        row(label, name, [s.get(key) for s in samples[name]], unit)
        if name in autostarted and key.endswith("_ms"):
            row(label + ", autostart on", name, [s.get(key) for s in autostarted[name]], unit, key=key)
        if name in every_switch:
            row(label + ", every switch shown", name, [s.get(key) for s in every_switch[name]], unit, key=key)
    f = full.get(name, {})
    for label, key, unit in [("private memory after 1000 toggles", "private_kb_warm", "kB"),
                             ("resident set after 1000 toggles", "resident_kb_warm", "kB"),
                             ("private memory after toggles", "private_kb_after", "kB"),
                             ("resident set after toggles", "resident_kb_after", "kB"),
                             ("toggles driven", "toggles", ""),
                             ("time for the toggles", "toggle_seconds", "s"),
                             ("tray click to flyout visible", "flyout_ms", "ms"),
                             ("Enter on the icon to flyout visible", "keyboard_flyout_ms", "ms"),
                             ("check-box click to new tray picture", "picture_ms", "ms"),
                             ("CPU over 30 s idle, border off", "cpu_ms_30s_idle_border_off", "ms"),
                             ("wake-ups over 30 s, border off", "wakeups_30s_border_off", ""),
                             ("wake-ups over 30 s, border on", "wakeups_30s_border_on", "")]:
        if key in f:
            row(label, name, [f[key]], unit, ratio=False)
        every = full_every_switch.get(name, {})
        if key in every and key.startswith(("flyout_ms", "keyboard_flyout_ms", "picture_ms", "wakeups", "cpu")):
            row(label + ", every switch shown", name, [every[key]], unit, ratio=False)
    for label, key in [("live GDI objects after start-up", "gdi_objects_start"),
                       ("live GDI objects after first click", "gdi_objects_first_click"),
                       ("live GDI objects after toggles", "gdi_objects_after"),
                       ("theme change to new tray picture", "theme_flip_ms"),
                       ("theme changes driven", "theme_flips"),
                       ("live GDI objects after two theme changes", "gdi_objects_first_theme_flips"),
                       ("live GDI objects after theme changes", "gdi_objects_after_theme_flips"),
                       ("heap in use after first click", "heap_kb_first_click"),
                       ("heap in use after toggles", "heap_kb_after")]:
        if key in gdi.get(name, {}):
            row(label, name, [gdi[name][key]], "kB" if key.startswith("heap") else "ms" if key.endswith("_ms") else "", ratio=False)
    rows.append(("executable size", name, f"{os.path.getsize(programs[name]) / 1024:.0f}", "", "", "KiB", "", ""))

header = ("figure", "program", "median", "min", "max", "unit", "vs bare", "vs design floor")
widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
for r in [header] + rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))


def steps(marks, first, last):
    """Each time first is passed: the marks up to the next last, each once, as milliseconds since
    first."""
    found, current = [], None
    for name, at in marks:
        if name == first:
            current = [(name, at)]
        elif current is not None and name not in (n for n, _ in current):
            current.append((name, at))
            if name == last:
                found.append([(n, t - current[0][1]) for n, t in current])
                current = None
    return found


def print_timeline(title, runs):
    """The median moment of each mark over the runs, in the order of the first run, with the
    time since the mark before it."""
    runs = [r for r in runs if r]
    if not runs:
        return
    print(f"\n{title}")
    order = [name for name, _ in runs[0]]
    before = 0.0
    for index, name in enumerate(order):
        times = [r[index][1] for r in runs if len(r) > index and r[index][0] == name]
        if not times:
            continue
        at = statistics.median(times)
        print(f"  {at:8.1f} ms  (+{at - before:6.1f})  {name}")
        before = at


for name in ("Solvane64", "Solvane32"):
    starts = []
    for s in samples[name]:
        begin = s.get("begin_ms")
        if isinstance(begin, float):
            seen, marks = set(), []
            for mark, at in s.get("marks", []):
                if mark not in seen and mark != "tray record sent":
                    seen.add(mark)
                    marks.append((mark, at - begin))
                if mark == "idle":
                    break
            starts.append(marks)
    print_timeline(f"{name}: start-up, from the process's creation (median of {len(starts)} runs)", starts)
    print_timeline(f"{name}: tray click to the flyout's first paint",
                   steps(full.get(name, {}).get("marks", []), "tray click", "control painted"))
    print_timeline(f"{name}: a new shade announced to the new tray record (in the form's own process)",
                   steps(gdi.get(name, {}).get("marks", []), "broadcast", "tray record sent"))
