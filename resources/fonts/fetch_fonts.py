#!/usr/bin/python3
"""Fetch the TrueType fonts that Morvalden embeds, plus their licence texts.

Sources (all pinned):
  * Lato        - Debian package fonts-lato             (SIL OFL 1.1)
  * Roboto      - Debian package fonts-roboto-unhinted  (Apache 2.0)
  * Montserrat  - npm package @expo-google-fonts/montserrat (SIL OFL 1.1)
  * Exo 2       - npm package @expo-google-fonts/exo-2  (SIL OFL 1.1),
                  shipped as the brand face Vantic_Font_{Light,Medium,Bold}.ttf

The Debian packages must already be installed (tools/setup.sh --assets does
that).  The npm packages are fetched with `npm pack` into a temporary folder;
nothing is installed.  Every tarball is checked against the sha512 integrity
pinned below, which must also equal the integrity the registry publishes for
that version.  Every font written is finally checked against the SHA-256
pinned below, so a run either reproduces the committed files byte for byte or
fails.

Usage:
  fetch_fonts.py            fetch, copy, write licences, verify
  fetch_fonts.py --verify   only check the fonts already in this folder
"""

import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
LICENSES = HERE / "licenses"

# Debian packages: (package, version, {source file: output name}, {licence source: licence name})
DEBIAN = [
    (
        "fonts-lato",
        "2.0-2.1",
        {
            "/usr/share/fonts/truetype/lato/Lato-Bold.ttf": "Lato-Bold.ttf",
            "/usr/share/fonts/truetype/lato/Lato-Light.ttf": "Lato-Light.ttf",
            "/usr/share/fonts/truetype/lato/Lato-Regular.ttf": "Lato-Regular.ttf",
        },
        {
            # Debian's copyright file carries the copyright line and the full OFL text.
            "/usr/share/doc/fonts-lato/copyright": "Lato-OFL-1.1.txt",
        },
    ),
    (
        "fonts-roboto-unhinted",
        "2:0~20170802-3",
        {
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf": "Roboto-Bold.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf": "Roboto-Light.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf": "Roboto-Medium.ttf",
            "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf": "Roboto-Regular.ttf",
        },
        {
            "/usr/share/doc/fonts-roboto-unhinted/copyright": "Roboto-copyright.txt",
            "/usr/share/common-licenses/Apache-2.0": "Roboto-Apache-2.0.txt",
        },
    ),
]

# npm packages: (name, version, sha512 integrity, {tarball member: output name}, {member: licence name})
NPM = [
    (
        "@expo-google-fonts/montserrat",
        "0.4.2",
        "sha512-Xyq7rKJhhZOE1Xk4wKSSVoUeOkFmQEMhtZ3pdFrgYckGZMs115Apmld1AI8Ju+yrl5GzDdfRCCqRr33dvEDYUA==",
        {
            "package/300Light/Montserrat_300Light.ttf": "Montserrat-Light.ttf",
            "package/400Regular/Montserrat_400Regular.ttf": "Montserrat-Regular.ttf",
            "package/500Medium/Montserrat_500Medium.ttf": "Montserrat-Medium.ttf",
            "package/600SemiBold/Montserrat_600SemiBold.ttf": "Montserrat-SemiBold.ttf",
        },
        {"package/LICENSE_FONT": "Montserrat-OFL-1.1.txt"},
    ),
    (
        "@expo-google-fonts/exo-2",
        "0.4.2",
        "sha512-NHl98DsSHurvtGhOKeMAJsnaN+gVj+FMrlwVdAgiID1RfAKELhw0JojznSJ5cR91bIhiSkcrUMLjYieDQe7RAQ==",
        {
            "package/300Light/Exo2_300Light.ttf": "Vantic_Font_Light.ttf",
            "package/500Medium/Exo2_500Medium.ttf": "Vantic_Font_Medium.ttf",
            "package/700Bold/Exo2_700Bold.ttf": "Vantic_Font_Bold.ttf",
        },
        {"package/LICENSE_FONT": "Exo2-OFL-1.1.txt"},
    ),
]

# SHA-256 of every font this script writes.
SHA256 = {
    "Lato-Bold.ttf": "e0b1c4de011de8dd077cf21f97919fc31158eb290ee1176cbae06d500a6304bc",
    "Lato-Light.ttf": "ce27719f469f86ee1a0bbfd60c9ce88951654e104a1dcf8e22d2fa7bb6c5a234",
    "Lato-Regular.ttf": "0ad460bd756454f8485609747b25c5644a54d307a65daabbb24c646c112ed541",
    "Montserrat-Light.ttf": "963d772c9c44b3c401b257d693ad26006fc7bd54215957d51356b40e36353f84",
    "Montserrat-Medium.ttf": "cd161cba3a3cdcf68ad721920fcd164c87e7b7cc9e6bad510278c3fa378d91d2",
    "Montserrat-Regular.ttf": "ef9cf99f0175bef530b88934bd904fcf56f773cec6fd4dfb8ccaf7ce2bbd395e",
    "Montserrat-SemiBold.ttf": "9c4db3814875410e7d64fdc8e69676c3b84968bb15bf3ace8b3944c59fbc56b6",
    "Roboto-Bold.ttf": "36f3709dea3e3ce3c6aedc058079e55980825f898f1e901d091c73c40de8bab1",
    "Roboto-Light.ttf": "e5c6b2b3cad15fd7dd820970eb859635d75bb2155b1a70f78a0668f8ba6d6eef",
    "Roboto-Medium.ttf": "7984aafeaf437899ce89b251d2875fc5048cb7d290152eac070239cca7ff726c",
    "Roboto-Regular.ttf": "797e35f7f5d6020a5c6ea13b42ecd668bcfb3bbc4baa0e74773527e5b6cb3174",
    "Vantic_Font_Bold.ttf": "36c27d1c5a90430d7a788e07c22f35c0aa21e35829b7ae2ce6db27124046401f",
    "Vantic_Font_Light.ttf": "f9a30beff68939f968b953bb9f09b490368a937e2d4fd2df5586b581e5d7aec4",
    "Vantic_Font_Medium.ttf": "103837f9c0240beac56930c88a0e148606ed262155142581b045916cd185c832",
}


class FetchError(Exception):
    pass


def sha256_of(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def sri_sha512(data):
    return "sha512-" + base64.b64encode(hashlib.sha512(data).digest()).decode("ascii")


def write_atomically(dest, data):
    tmp = dest.with_name(dest.name + ".part")
    tmp.write_bytes(data)
    os.replace(tmp, dest)


def installed_version(package):
    result = subprocess.run(
        ["dpkg-query", "-W", "-f=${Status}\t${Version}", package],
        capture_output=True, text=True, check=False,
    )
    if result.returncode != 0:
        return None
    status, _, version = result.stdout.partition("\t")
    return version if status == "install ok installed" else None


def copy_debian_fonts():
    for package, version, fonts, licences in DEBIAN:
        have = installed_version(package)
        if have is None:
            raise FetchError(f"{package} is not installed; run tools/setup.sh --assets")
        if have != version:
            raise FetchError(f"{package} is {have}, this script is pinned to {version}")
        for src, name in {**fonts, **licences}.items():
            dest = (LICENSES if name in licences.values() else HERE) / name
            write_atomically(dest, Path(src).read_bytes())
            print(f"  {name:28s} <- {package} {version}")


def npm(args, cwd, cache):
    cmd = ["npm", *args, "--cache", str(cache), "--ignore-scripts", "--no-audit", "--no-fund"]
    result = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise FetchError(f"`{' '.join(cmd)}` failed:\n{result.stderr.strip()}")
    return result.stdout


def fetch_npm_fonts():
    if shutil.which("npm") is None:
        raise FetchError("npm is not installed; run tools/setup.sh --assets")
    with tempfile.TemporaryDirectory(prefix="morvalden-fonts-") as tmp:
        tmp = Path(tmp)
        cache = tmp / "npm-cache"
        for name, version, integrity, fonts, licences in NPM:
            ref = f"{name}@{version}"
            published = json.loads(npm(["view", ref, "dist.integrity", "--json"], tmp, cache))
            if published != integrity:
                raise FetchError(f"{ref}: registry integrity {published} differs from the pinned {integrity}")

            packed = json.loads(npm(["pack", ref, "--pack-destination", str(tmp), "--json"], tmp, cache))
            tarball = tmp / packed[0]["filename"]
            actual = sri_sha512(tarball.read_bytes())
            if actual != integrity:
                raise FetchError(f"{ref}: tarball hash {actual} differs from the pinned {integrity}")

            # Only the named regular files are read out of the archive; nothing
            # else in it is ever written to disk.
            with tarfile.open(tarball, "r:gz") as archive:
                for member_name, out_name in {**fonts, **licences}.items():
                    member = archive.getmember(member_name)
                    if not member.isfile():
                        raise FetchError(f"{ref}: {member_name} is not a regular file")
                    dest = (LICENSES if out_name in licences.values() else HERE) / out_name
                    write_atomically(dest, archive.extractfile(member).read())
                    print(f"  {out_name:28s} <- {ref} ({member_name})")


def verify():
    bad = []
    for name, expected in SHA256.items():
        path = HERE / name
        if not path.is_file():
            bad.append(f"{name}: missing")
            continue
        actual = sha256_of(path)
        if actual != expected:
            bad.append(f"{name}: sha256 {actual}, expected {expected or '(not pinned)'}")
    for line in bad:
        print("  MISMATCH " + line, file=sys.stderr)
    if not bad:
        print(f"  all {len(SHA256)} fonts match their pinned SHA-256")
    return not bad


def main(argv):
    if argv not in ([], ["--verify"]):
        print(__doc__, file=sys.stderr)
        return 2
    if argv == ["--verify"]:
        return 0 if verify() else 1
    LICENSES.mkdir(exist_ok=True)
    try:
        print("Debian fonts:")
        copy_debian_fonts()
        print("npm fonts:")
        fetch_npm_fonts()
    except (FetchError, OSError, KeyError, ValueError) as err:
        print(f"fetch_fonts: {err}", file=sys.stderr)
        return 1
    print("verify:")
    return 0 if verify() else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
