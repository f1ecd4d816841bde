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

IDENTIFIER = "Solvane.Solvane"
SCHEMA = "1.10.0"
DESCRIPTION = "Switches desktop settings with one click from the notification area: wallpaper, window animations, UI effects, smooth scrolling, a video-call app's red sharing frame."
HERE = os.path.dirname(os.path.abspath(__file__))


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest().upper()


def website():
    with open(os.path.join(HERE, "..", "resources", "Strings.rc"), encoding="utf-8") as f:
        for line in f:
            parts = line.strip().split(",", 1)
            if parts[0] == "12":
                return parts[1].strip().strip('"')
    raise SystemExit("Manifests.py: no website (text 12) in Strings.rc")


def product_code(msi):
    table = subprocess.run(["msiinfo", "export", msi, "Property"], capture_output=True, text=True, check=True).stdout
    for line in table.splitlines():
        name, _, value = line.partition("\t")
        if name == "ProductCode":
            return value
    raise SystemExit(f"Manifests.py: no ProductCode in {msi}")


def yaml(kind, fields):
    """The flat YAML winget reads; values are quoted where YAML could read them otherwise."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{SCHEMA}.schema.json", ""]

    def scalar(value):
        return json.dumps(value, ensure_ascii=False) if isinstance(value, str) else str(value)

    for key, value in fields:
        if isinstance(value, list):
            lines.append(f"{key}:")
            for item in value:
                first = True
                for k, v in item:
                    lines.append(f"{'- ' if first else '  '}{k}: {scalar(v)}")
                    first = False
        else:
            lines.append(f"{key}: {scalar(value)}")
    return "\n".join(lines) + "\n"


def main():
    dist, version, template = sys.argv[1:4]
    url = lambda name: template.replace("{version}", version).replace("{file}", name)
    msis = {arch: f"Solvane-{version}-{arch}.msi" for arch in ("x64", "x86")}
    archive = f"Solvane-{version}-portable.zip"
    common = [("PackageIdentifier", IDENTIFIER), ("PackageVersion", version)]

    folder = os.path.join(dist, "winget")
    os.makedirs(folder, exist_ok=True)
    files = {
        f"{IDENTIFIER}.yaml": yaml("version", common + [("DefaultLocale", "en-US"), ("ManifestType", "version"),
                                                        ("ManifestVersion", SCHEMA)]),
        f"{IDENTIFIER}.installer.yaml": yaml("installer", common + [
            ("InstallerType", "msi"), ("Scope", "user"), ("UpgradeBehavior", "install"),
            ("Installers", [[("Architecture", arch), ("InstallerUrl", url(name)),
                             ("InstallerSha256", sha256(os.path.join(dist, name))),
                             ("ProductCode", product_code(os.path.join(dist, name)))] for arch, name in msis.items()]),
            ("ManifestType", "installer"), ("ManifestVersion", SCHEMA)]),
        f"{IDENTIFIER}.locale.en-US.yaml": yaml("defaultLocale", common + [
            ("PackageLocale", "en-US"), ("Publisher", "Solvane Project"), ("PackageName", "Solvane"),
            ("PackageUrl", website()), ("License", "Proprietary"), ("Copyright", "© 2026 Solvane Project"),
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
        "homepage": website(),
        "license": "Proprietary",
        "architecture": {
            "64bit": {"url": url(archive), "hash": zip_hash.lower(), "bin": "Solvane64.exe",
                      "shortcuts": [["Solvane64.exe", "Solvane"]]},
            "32bit": {"url": url(archive), "hash": zip_hash.lower(), "bin": "Solvane32.exe",
                      "shortcuts": [["Solvane32.exe", "Solvane"]]},
        },
        "notes": "Solvane keeps its settings under HKCU\\Software\\Solvane; an uninstall leaves them.",
    }
    os.makedirs(os.path.join(dist, "scoop"), exist_ok=True)
    with open(os.path.join(dist, "scoop", "solvane.json"), "w", encoding="utf-8") as f:
        json.dump(scoop, f, indent=4, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
