#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into OUT/<target>/, made from the test fixtures."""
import hashlib
import json
import sys
from pathlib import Path

root = Path(__file__).resolve().parent.parent
fixtures = root / "tests" / "fixtures"
out = Path(sys.argv[1])

# The fuzz home holds one vorrel made at 1700000100 (see command_table_fuzz.cpp); absolute paths of an
# input are taken inside that home.
arm = "/Projects/Vorrels/arm"
session = arm + "/sessions/1700000100-frame-cut.md"
photo = arm + "/media/build/1700000100/photo.jpg"


def write(target, data):
    folder = out / target
    folder.mkdir(parents=True, exist_ok=True)
    data = data if isinstance(data, bytes) else data.encode()
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


documents = sorted(p for p in fixtures.rglob("*.md"))
for document in documents:
    write("session_section_fuzz", document.read_bytes())
    write("session_listing_fuzz", document.read_bytes())
for metadata in sorted(fixtures.rglob("*.vorrel-media.json")):
    write("media_metadata_fuzz", metadata.read_bytes())


def call(name, arguments):
    write("command_table_fuzz", name + "\n" + json.dumps(arguments, ensure_ascii=False))


for case in json.loads((fixtures / "sessions" / "cases.json").read_text()):
    media = [dict(m, path=arm + "/media/" + m["category"] + "/1700000100/" + m["file_name"]) for m in case["media"]]
    call("create_session", {"path": arm, "title": case["title"], "sessionType": case["session_type"],
                            "fields": case["fields"], "media": media})
for document in documents:
    call("save_session_file", {"path": session, "content": document.read_text(errors="replace")})
call("create_vorrel", {"name": "Robot Arm", "kind": "CAD"})
call("list_vorrels", {})
call("save_start_here", {"path": arm, "goal": "Lift 2 kg", "stage": "Frame", "problem": "Wobble",
                         "constraints": "Cheap", "nextAction": "### Active\n- [High] Cut plates\n### Completed\n- Sketch"})
call("read_project_direction", {"path": arm})
call("start_here_exists", {"path": arm})
call("list_sessions", {"path": arm})
call("read_session_file", {"path": session})
call("delete_session_file", {"path": session})
call("select_and_copy_media", {"path": arm, "category": "Design / CAD"})
call("list_media", {"path": arm})
call("delete_media_file", {"path": photo})
call("generate_context_pack", {"path": arm})
call("read_context_pack", {"path": arm})
call("open_context_pack", {"path": arm})
for name in ["open_folder", "open_vscode", "open_terminal", "open_freecad"]:
    call(name, {"path": arm})
for name in ["open_subfolder", "open_vscode_subfolder"]:
    call(name, {"path": arm, "folder": "cad"})
call("open_file", {"path": photo})
call("open_file", {"path": "https://example.com/datasheet.pdf"})
for query in ["frame cut", '"frame cut"', 'fra* "unbalanced', "OR NOT (", "photo"]:
    call("search_vorrel", {"path": arm, "query": query, "limit": 5})
