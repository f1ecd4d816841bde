#!/usr/bin/env python3
"""Writes the package managers' manifests for a release in build/dist:

    Manifests.py DIST VERSION URL_TEMPLATE

URL_TEMPLATE gives each file's download address, with {version} and {file} replaced. The winget
set (version, installer and default locale, schema 1.10.0) names both Windows Installer packages;
the Scoop manifest names the portable zip for both architectures. Hashes are the files' own."""
import hashlib
import json
import os
import subprocess
import sys

import Release

IDENTIFIER = "Solvane.Solvane"
SCHEMA = "1.10.0"
DESCRIPTION = "Switches desktop settings with one click from the notification area: wallpaper, window animations, UI effects, smooth scrolling, a video-call app's red sharing frame."


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest().upper()


def msi_property(msi, wanted):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True, check=True).stdout
    for line in table.splitlines():
        name, _, value = line.partition("\t")
        if name == wanted:
            return value
    raise SystemExit(f"Manifests.py: no {wanted} in {msi}")


def scoop_uninstaller(exe):
    """Scoop's uninstaller script: the copy being removed takes its autostart away with its own
    switch, as the Windows Installer package does, but only an autostart that starts a copy of
    this app ($dir is the version's folder; the app's folder also holds the "current" link), and
    only when the app is uninstalled: Scoop runs the old version's uninstaller on an update too
    ($cmd names the command), and the autostart goes on to start the new version through the link."""
    return {"script": [
        "$run = (Get-ItemProperty 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run' -Name 'Solvane' -ErrorAction SilentlyContinue).Solvane",
        "$app = (Split-Path $dir -Parent) + '\\'",
        f"if ($cmd -eq 'uninstall' -and (-not $run -or $run.Trim('\"').StartsWith($app, [StringComparison]::OrdinalIgnoreCase))) {{ Start-Process -FilePath \"$dir\\{exe}\" -ArgumentList '-DelAutorun','-CurrentUser' -Wait }}",
    ]}


def yaml(kind, fields):
    """The block YAML winget reads: fields are (key, value) pairs, a list holds items that are
    themselves lists of pairs, a dict is a mapping; strings are quoted where YAML could read them
    otherwise."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{SCHEMA}.schema.json", ""]

    def scalar(value):
        return json.dumps(value, ensure_ascii=False) if isinstance(value, str) else str(value)

    def block(pairs, indent):
        for key, value in pairs:
            if isinstance(value, dict):
                lines.append(f"{indent}{key}:")
                block(value.items(), indent + "  ")
            elif isinstance(value, list):
                lines.append(f"{indent}{key}:")
                for item in value:
                    at = len(lines)
                    block(item, indent + "  ")
                    lines[at] = indent + "- " + lines[at][len(indent) + 2:]
            else:
                lines.append(f"{indent}{key}: {scalar(value)}")

    block(fields, "")
    return "\n".join(lines) + "\n"


def main():
    dist, version, template = sys.argv[1:4]
    url = lambda name: template.replace("{version}", version).replace("{file}", name)
    msis = {(arch, scope): f"Solvane-{version}-{arch}{'-machine' if scope == 'machine' else ''}.msi"
            for scope in ("user", "machine") for arch in ("x64", "x86")}
    archive = f"Solvane-{version}-portable.zip"
    common = [("PackageIdentifier", IDENTIFIER), ("PackageVersion", version)]

    folder = os.path.join(dist, "winget")
    os.makedirs(folder, exist_ok=True)
    files = {
        f"{IDENTIFIER}.yaml": yaml("version", common + [("DefaultLocale", "en-US"), ("ManifestType", "version"),
                                                        ("ManifestVersion", SCHEMA)]),
        # A package for the user and one for the whole machine per platform; the folder winget is
        # given (--location) goes to the packages' own folder property: winget's default for a Windows Installer package sets
        # TARGETDIR, which the package does not read. The entries name the upgrade code, which
        # every version and platform of a scope shares, so that winget finds the installed one.
        f"{IDENTIFIER}.installer.yaml": yaml("installer", common + [
            ("InstallerType", "msi"), ("UpgradeBehavior", "install"),
            ("InstallerSwitches", {"InstallLocation": 'INSTALLDIR="<INSTALLPATH>"'}),
            ("Installers", [[("Architecture", arch), ("Scope", scope), ("InstallerUrl", url(name)),
                             ("InstallerSha256", sha256(os.path.join(dist, name))),
                             ("ProductCode", msi_property(os.path.join(dist, name), "ProductCode")),
                             ("AppsAndFeaturesEntries", [[
                                 ("DisplayName", "Solvane"), ("Publisher", Release.publisher()), ("DisplayVersion", version),
                                 ("ProductCode", msi_property(os.path.join(dist, name), "ProductCode")),
                                 ("UpgradeCode", msi_property(os.path.join(dist, name), "UpgradeCode"))]])]
                            for (arch, scope), name in msis.items()]),
            ("ManifestType", "installer"), ("ManifestVersion", SCHEMA)]),
        f"{IDENTIFIER}.locale.en-US.yaml": yaml("defaultLocale", common + [
            ("PackageLocale", "en-US"), ("Publisher", Release.publisher()), ("PackageName", "Solvane"),
            ("PackageUrl", Release.website()), ("License", "Proprietary"), ("Copyright", f"© 2026 {Release.publisher()}"),
            ("ShortDescription", "Desktop settings in one click from the notification area"),
            ("Description", DESCRIPTION), ("Moniker", "solvane"),
            ("ManifestType", "defaultLocale"), ("ManifestVersion", SCHEMA)]),
    }
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)

    zip_hash = sha256(os.path.join(dist, archive))
    scoop = {
        "version": version,
        "description": DESCRIPTION,
        "homepage": Release.website(),
        "license": "Proprietary",
        "architecture": {
            "64bit": {"url": url(archive), "hash": zip_hash.lower(), "bin": "Solvane64.exe",
                      "shortcuts": [["Solvane64.exe", "Solvane"]], "uninstaller": scoop_uninstaller("Solvane64.exe")},
            "32bit": {"url": url(archive), "hash": zip_hash.lower(), "bin": "Solvane32.exe",
                      "shortcuts": [["Solvane32.exe", "Solvane"]], "uninstaller": scoop_uninstaller("Solvane32.exe")},
        },
        "notes": "Solvane keeps its settings under HKCU\\Software\\Solvane; an uninstall leaves them.",
    }
    os.makedirs(os.path.join(dist, "scoop"), exist_ok=True)
    with open(os.path.join(dist, "scoop", "solvane.json"), "w", encoding="utf-8") as f:
        json.dump(scoop, f, indent=4, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
