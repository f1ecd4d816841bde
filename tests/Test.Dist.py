#!/usr/bin/env python3
"""The release in build/dist against the tested build: one version everywhere (the executables'
version resources and manifests, the Windows Installer packages, the file names, the package
managers' manifests), the executables in the packages byte for byte the tested ones, the zip's
contents, the checksums, and every field that winget's and Scoop's published schemas require.
Packing the same executables again, elsewhere and later, gives the same bytes. Nothing is
downloaded.

    Test.Dist.py BUILD      (BUILD holds x64/, x86/ and dist/)
"""
import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

import yaml

BUILD = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
DIST = os.path.join(BUILD, "dist")
with open(os.path.join(BUILD, "x64", "generated", "version.txt")) as f:
    VERSION = f.read().strip()
EXES = {"x64": os.path.join(BUILD, "x64", "Solvane64.exe"), "x86": os.path.join(BUILD, "x86", "Solvane32.exe")}
MSIS = {arch: os.path.join(DIST, f"Solvane-{VERSION}-{arch}.msi") for arch in EXES}
# The machine-wide packages, one per platform as well.
MACHINE_MSIS = {arch: os.path.join(DIST, f"Solvane-{VERSION}-{arch}-machine.msi") for arch in EXES}
ZIP = os.path.join(DIST, f"Solvane-{VERSION}-portable.zip")
# The administrative templates, beside the packages as in Windows' policy definitions folder.
SOURCE_TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "policies")
TEMPLATES = sorted(os.path.relpath(os.path.join(d, f), SOURCE_TEMPLATES).replace(os.sep, "/")
                   for d, _, files in os.walk(SOURCE_TEMPLATES) for f in files)
TEMPLATES = ["PolicyDefinitions/" + t for t in TEMPLATES]


def read(path):
    with open(path, "rb") as f:
        return f.read()


def sha256(path):
    return hashlib.sha256(read(path)).hexdigest()


def fixed_file_version(data):
    """The file and product versions of VS_FIXEDFILEINFO, found by its signature."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", data, at)
    as_text = lambda ms, ls: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
    return as_text(file_ms, file_ls), as_text(product_ms, product_ls)


def string_version(data, name):
    """A value of the version resource's string table: UTF-16 after its name and the padding."""
    key = (name + "\0").encode("utf-16-le")
    # The program's code names the same keys: only the resource counts.
    at = data.find(key, data.find("VS_VERSION_INFO".encode("utf-16-le"))) + len(key)
    word = lambda i: struct.unpack_from("<H", data, i)[0]
    while word(at) == 0:
        at += 2
    end = at
    while word(end) != 0:
        end += 2
    return data[at:end].decode("utf-16-le")


def msi_table(msi, name):
    # Tables with streams (Binary, Icon) write them as files beside: into a folder that goes.
    with tempfile.TemporaryDirectory() as scratch:
        return subprocess.run(["msiinfo", "export", os.path.abspath(msi), name], capture_output=True, text=True, check=True,
                              cwd=scratch).stdout


def msi_property(msi, name):
    table = msi_table(msi, "Property")
    return dict(line.rstrip("\r").split("\t", 1) for line in table.splitlines() if "\t" in line).get(name)


ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


class OneVersion(unittest.TestCase):
    def test_every_carrier_names_the_builds_version(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+\.0$", "Windows Installer compares only the first three numbers")
        for arch, exe in EXES.items():
            data = read(exe)
            self.assertEqual(fixed_file_version(data), (VERSION, VERSION), arch)
            self.assertEqual(string_version(data, "FileVersion"), VERSION, arch)
            self.assertEqual(string_version(data, "ProductVersion"), VERSION, arch)
            manifest = re.search(rb'<assemblyIdentity type="win32" name="Solvane" version="([^"]+)"', data)
            self.assertIsNotNone(manifest, arch)
            self.assertEqual(manifest.group(1).decode(), VERSION, f"{arch}: the manifest's assembly version")
            self.assertEqual(msi_property(MSIS[arch], "ProductVersion"), VERSION, arch)
            self.assertEqual(msi_property(MACHINE_MSIS[arch], "ProductVersion"), VERSION, arch)
        for name in os.listdir(DIST):
            if os.path.isfile(os.path.join(DIST, name)) and name != "SHA256SUMS":
                self.assertIn(VERSION, name)


class OnePublisherAndUpperCaseCodes(unittest.TestCase):
    def test_the_publisher_is_one_name_everywhere(self):
        names = {string_version(read(exe), "CompanyName") for exe in EXES.values()}
        names |= {msi_property(msi, "Manufacturer") for msi in list(MSIS.values()) + list(MACHINE_MSIS.values())}
        with open(os.path.join(DIST, "winget", "Solvane.Solvane.locale.en-US.yaml"), encoding="utf-8") as f:
            names.add(yaml.safe_load(f)["Publisher"])
        with open(os.path.join(DIST, "winget", "Solvane.Solvane.installer.yaml"), encoding="utf-8") as f:
            names |= {entry["AppsAndFeaturesEntries"][0]["Publisher"] for entry in yaml.safe_load(f)["Installers"]}
        self.assertEqual(len(names), 1, names)

    def test_every_code_in_the_packages_is_upper_case(self):
        guid = re.compile(r"\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}?")
        for arch, msi in list(MSIS.items()) + [(arch + " machine", msi) for arch, msi in MACHINE_MSIS.items()]:
            tables = subprocess.run(["msiinfo", "tables", msi], capture_output=True, text=True, check=True).stdout.split()
            texts = [msi_table(msi, table) for table in tables if not table.startswith("_")]
            texts.append(subprocess.run(["msiinfo", "suminfo", msi], capture_output=True, text=True, check=True).stdout)
            found = [code for text in texts for code in guid.findall(text)]
            self.assertGreaterEqual(len(found), 5, arch)  # upgrade, product, package, two components
            self.assertEqual([code for code in found if code != code.upper()], [], arch)

    def test_the_platforms_share_the_upgrade_code_of_their_scope_and_differ_in_product_and_package_code(self):
        codes = {(arch, scope): (msi_property(msi, "UpgradeCode"), msi_property(msi, "ProductCode"),
                                 re.search(r"Revision number \(UUID\): (\S+)", subprocess.run(["msiinfo", "suminfo", msi],
                                           capture_output=True, text=True, check=True).stdout).group(1))
                 for scope, msis in (("user", MSIS), ("machine", MACHINE_MSIS)) for arch, msi in msis.items()}
        for scope in ("user", "machine"):
            self.assertEqual(codes["x64", scope][0], codes["x86", scope][0], scope)
        self.assertNotEqual(codes["x64", "user"][0], codes["x64", "machine"][0], "one product per scope")
        for part in (1, 2):
            self.assertEqual(len({code[part] for code in codes.values()}), 4, "product and package codes all differ")


class Tables(unittest.TestCase):
    def test_a_removal_takes_the_users_programs_folder_when_nothing_else_is_in_it(self):
        """ICE64: a folder of the user's profile that the package may create is in RemoveFile.
        Wine removes such folders before the files in them, so only the table can show it."""
        for arch, msi in MSIS.items():
            rows = [line.rstrip("\r").split("\t") for line in msi_table(msi, "RemoveFile").splitlines()[3:]]
            self.assertIn(["Program", "", "UserPrograms", "2"], [row[1:] for row in rows], arch)
            directories = {row[0]: row for row in (line.rstrip("\r").split("\t") for line in msi_table(msi, "Directory").splitlines()[3:])}
            self.assertEqual(directories["UserPrograms"][1:], ["LocalAppDataFolder", "Programs"], arch)


    def test_the_helpers_actions_run_as_the_installing_user(self):
        """The helper's actions carry no no-impersonation bit (2048): for a deferred action it would
        run the helper with the system's rights. Windows Installer alone reads the bit."""
        for arch, msi in list(MSIS.items()) + [(arch + " machine", msi) for arch, msi in MACHINE_MSIS.items()]:
            rows = [line.rstrip("\r").split("\t") for line in msi_table(msi, "CustomAction").splitlines()[3:]]
            helper = [row for row in rows if row[2] == "SetupHelper"]
            self.assertTrue(helper, arch)
            for action, kind, *_ in helper:
                self.assertEqual(int(kind) & 2048, 0, f"{arch} {action}")


class Reproducible(unittest.TestCase):
    def test_packing_again_elsewhere_and_later_gives_the_same_bytes(self):
        """The release packed once more from the same executables, in another folder at another
        time: every file is the same, byte for byte."""
        with tempfile.TemporaryDirectory() as other:
            for arch in EXES:
                os.symlink(os.path.join(os.path.abspath(BUILD), arch), os.path.join(other, arch))
            script = f'ROOT="{ROOT}"; BUILD="{other}"; . "$ROOT/scripts/common.sh"; package_dist'
            subprocess.run(["bash", "-c", script], capture_output=True, check=True,
                           env=dict(os.environ, RELEASE_URL=""), cwd=other)
            first = {os.path.relpath(os.path.join(d, f), DIST) for d, _, files in os.walk(DIST) for f in files}
            second = {os.path.relpath(os.path.join(d, f), os.path.join(other, "dist"))
                      for d, _, files in os.walk(os.path.join(other, "dist")) for f in files}
            self.assertEqual(first, second)
            for name in sorted(first):
                self.assertEqual(sha256(os.path.join(DIST, name)), sha256(os.path.join(other, "dist", name)), name)


class Contents(unittest.TestCase):
    def test_the_packages_hold_the_tested_executables_byte_for_byte(self):
        for arch, msi in list(MSIS.items()) + list(MACHINE_MSIS.items()):
            with tempfile.TemporaryDirectory() as out:
                subprocess.run(["msiextract", "-C", out, msi], capture_output=True, check=True)
                found = [os.path.join(d, f) for d, _, files in os.walk(out) for f in files if f.lower().endswith(".exe")]
                self.assertEqual([os.path.basename(f) for f in found], [os.path.basename(EXES[arch])], arch)
                self.assertEqual(read(found[0]), read(EXES[arch]), arch)

    def test_the_zip_holds_both_executables_the_readme_and_the_templates_and_nothing_else(self):
        with zipfile.ZipFile(ZIP) as archive:
            self.assertEqual(sorted(archive.namelist()), sorted(["README.txt", "Solvane32.exe", "Solvane64.exe"] + TEMPLATES))
            for exe in EXES.values():
                self.assertEqual(archive.read(os.path.basename(exe)), read(exe))
            for template in TEMPLATES:
                self.assertEqual(archive.read(template), read(os.path.join(DIST, template)), template)
                self.assertEqual(read(os.path.join(DIST, template)), read(os.path.join(SOURCE_TEMPLATES, template.split("/", 1)[1])), template)
            readme = archive.read("README.txt").decode("utf-8")
        self.assertIn(f"Solvane {VERSION}", readme)
        for subject in ("Ctrl+Win+]", "Ctrl+Win+[", "Autostart with Windows", "Removing it", "not code-signed"):
            self.assertIn(subject, readme)
        self.assertTrue(all(line.endswith("\r") for line in readme.split("\n")[:-1]), "Windows line ends")

    def test_the_checksums_verify(self):
        result = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=DIST, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        listed = sorted(line.split()[1] for line in read(os.path.join(DIST, "SHA256SUMS")).decode().splitlines())
        packages = [os.path.basename(m) for m in list(MSIS.values()) + list(MACHINE_MSIS.values())]
        self.assertEqual(listed, sorted(packages + [os.path.basename(ZIP)] + TEMPLATES))


# The properties that the published schemas (winget 1.10.0, Scoop's manifest schema) require.
WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                      "ShortDescription", "ManifestType", "ManifestVersion"],
}
WINGET_INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]


class PackageManagers(unittest.TestCase):
    def winget(self):
        folder = os.path.join(DIST, "winget")
        manifests = {}
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            document = yaml.safe_load(text)
            manifests[document["ManifestType"]] = (name, document, text)
        return manifests

    def test_winget_has_its_three_manifests_with_every_required_field(self):
        manifests = self.winget()
        self.assertEqual(sorted(manifests), sorted(WINGET_REQUIRED))
        for kind, (name, document, text) in manifests.items():
            for field in WINGET_REQUIRED[kind]:
                self.assertIn(field, document, f"{name}: {field}")
            self.assertEqual(document["ManifestVersion"], "1.10.0")
            self.assertIn(f"winget-manifest.{kind}.1.10.0.schema.json", text.splitlines()[0])
            self.assertEqual(document["PackageVersion"], VERSION, name)
            self.assertEqual(document["PackageIdentifier"], "Solvane.Solvane", name)
            self.assertEqual(name.split(".")[:2], ["Solvane", "Solvane"], "files named after the identifier")

    def test_winget_names_each_package_with_its_hash_address_and_product_code(self):
        _, installer, _ = self.winget()["installer"]
        self.assertEqual(installer["InstallerType"], "msi")
        # The folder winget is told to install into reaches the package's own property.
        self.assertEqual(installer["InstallerSwitches"], {"InstallLocation": 'INSTALLDIR="<INSTALLPATH>"'})
        by_kind = {(entry["Architecture"], entry["Scope"]): entry for entry in installer["Installers"]}
        self.assertEqual(sorted(by_kind), [("x64", "machine"), ("x64", "user"), ("x86", "machine"), ("x86", "user")])
        for (arch, scope), entry in by_kind.items():
            kind = f"{arch} {scope}"
            msi = MSIS[arch] if scope == "user" else MACHINE_MSIS[arch]
            for field in WINGET_INSTALLER_REQUIRED:
                self.assertIn(field, entry, kind)
            self.assertEqual(entry["InstallerSha256"], sha256(msi).upper(), kind)
            # Declared as what the package is: per user without ALLUSERS, for the machine with
            # ALLUSERS=1; both installed into the folder property that the switch above names.
            self.assertEqual(msi_property(msi, "ALLUSERS"), None if scope == "user" else "1", kind)
            directories = [line.split("\t", 1)[0] for line in msi_table(msi, "Directory").splitlines()]
            self.assertIn("INSTALLDIR", directories, kind)
            self.assertTrue(entry["InstallerUrl"].startswith("https://"), kind)
            self.assertTrue(entry["InstallerUrl"].endswith("/" + os.path.basename(msi)), kind)
            self.assertIn(VERSION, entry["InstallerUrl"])
            self.assertEqual(entry["ProductCode"], msi_property(msi, "ProductCode"), kind)
            listed = entry["AppsAndFeaturesEntries"][0]
            self.assertEqual(listed["UpgradeCode"], msi_property(msi, "UpgradeCode"), kind)
            self.assertEqual((listed["DisplayName"], listed["DisplayVersion"]), ("Solvane", VERSION), kind)
        # One product per scope: the two scopes never upgrade each other.
        self.assertNotEqual(by_kind["x64", "user"]["AppsAndFeaturesEntries"][0]["UpgradeCode"],
                            by_kind["x64", "machine"]["AppsAndFeaturesEntries"][0]["UpgradeCode"])

    def test_scoop_names_the_zip_for_both_architectures(self):
        with open(os.path.join(DIST, "scoop", "solvane.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        for field in ("version", "description", "homepage", "license", "architecture"):
            self.assertIn(field, manifest)
        self.assertEqual(manifest["version"], VERSION)
        self.assertEqual(sorted(manifest["architecture"]), ["32bit", "64bit"])
        for arch, exe in (("64bit", "Solvane64.exe"), ("32bit", "Solvane32.exe")):
            entry = manifest["architecture"][arch]
            self.assertEqual(entry["hash"], sha256(ZIP), arch)
            self.assertTrue(entry["url"].endswith("/" + os.path.basename(ZIP)), arch)
            self.assertEqual(entry["bin"], exe)
            self.assertEqual(entry["shortcuts"], [[exe, "Solvane"]])
            # The copy being removed takes its own autostart away, as the installer package does:
            # the user's, not the machine's.
            script = "\n".join(entry["uninstaller"]["script"])
            self.assertIn(f'"$dir\\{exe}" -ArgumentList \'-DelAutorun\',\'-CurrentUser\'', script, arch)
            # Scoop runs the old version's uninstaller on an update as well: autostart goes only
            # when the app itself is uninstalled.
            self.assertIn("if ($cmd -eq 'uninstall' -and (", script, arch)


if __name__ == "__main__":
    unittest.main(verbosity=2)
