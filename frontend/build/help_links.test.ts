// Every page name the application opens as help (a dialog's "Help" icon, a
// mode's help button, a tutorial's "More in the manual", F1) must be a page
// of the manual in every language: the opener sends a name the manual lacks
// to its index. The names are read from the sources, so that a new help link
// cannot go without its page.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const FRONTEND = join(__dirname, "..");
const DOC = join(FRONTEND, "assets", "doc");
const SKIPPED_FOLDERS = new Set(["node_modules", "dist", "tests-browser", "testing", "bench", "build", "tools"]);

/**
 * Arguments that pass on a name chosen elsewhere, each with where that name
 * comes from; the names themselves are read at those places.
 */
const FORWARDED: Record<string, string> = {
  "editor/frame/application_frame.ts: topic": "the left panel's mode help: a mode's name + \"-help\" (the modes below)",
  'editor/frame/application_frame.ts: this.left.modeHelpTopic ?? "index"': "F1: the mode help, else the index",
  "editor/frame/new_element_dialog.ts: help": "the new-element dialogs' `help:` entries",
  "editor/dialogs/teaching.ts: topic": "the tutorials' `manualTopic:` entries",
  "platform/ui/dialog.ts: page": "the callers of `manualHeaderIcon`",
  "editor/modes/mode_host.ts: mode.instrumentPanelHelp()": "the modes' `instrumentPanelHelp` overrides",
};

interface Source {
  file: string;
  text: string;
}

function sources(folder = FRONTEND, out: Source[] = []): Source[] {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      if (!SKIPPED_FOLDERS.has(entry.name)) sources(path, out);
    } else if (/\.ts$/.test(entry.name) && !/\.(test|browser)\.ts$|\.d\.ts$/.test(entry.name)) {
      out.push({ file: relative(FRONTEND, path), text: readFileSync(path, "utf8") });
    }
  }
  return out;
}

const SOURCES = sources();

/** Every `const NAME = "text"` of the sources. */
const CONSTANTS = new Map<string, string>();
for (const { text } of SOURCES) for (const match of text.matchAll(/\bconst ([A-Z][A-Z0-9_]*) = "([^"]*)"/g)) CONSTANTS.set(match[1]!, match[2]!);

/** A literal or a constant's text; undefined for anything else. */
function resolved(expression: string): string | undefined {
  const literal = /^"([^"]*)"$/.exec(expression);
  if (literal) return literal[1];
  return CONSTANTS.get(expression);
}

interface Link {
  page: string;
  where: string;
}

/** The help names that calls, table entries and overrides spell out; fails on an argument it cannot read. */
function namedLinks(): { links: Link[]; unread: string[] } {
  const links: Link[] = [];
  const unread: string[] = [];
  const take = (file: string, expression: string) => {
    const page = resolved(expression.trim());
    if (page !== undefined) links.push({ page, where: `${file}: ${expression.trim()}` });
    else if (FORWARDED[`${file}: ${expression.trim()}`] === undefined) unread.push(`${file}: ${expression.trim()}`);
  };
  for (const { file, text } of SOURCES) {
    for (const match of text.matchAll(/(?<!function )\b(?:manualHeaderIcon|openManualPage)\(([^()]*(?:\([^()]*\))?[^()]*)\)/g)) {
      const argument = match[1]!.trim();
      if (argument === "") links.push({ page: "index", where: `${file}: openManualPage()` });
      else take(file, argument);
    }
    for (const match of text.matchAll(/\b(?:help|manualTopic)\??: ([^,}\n]+)/g)) {
      if (/^(string|boolean|\(|HelpWindow)/.test(match[1]!.trim())) continue;
      take(file, match[1]!);
    }
    for (const match of text.matchAll(/instrumentPanelHelp\(\)[^{]*\{\s*return ([^;]+);/g)) {
      if (match[1]!.trim() !== "undefined") take(file, match[1]!);
    }
  }
  for (const [key] of Object.entries(FORWARDED)) {
    for (const literal of key.matchAll(/"([^"]*)"/g)) links.push({ page: literal[1]!, where: key });
  }
  return { links, unread };
}

interface ModeClass {
  file: string;
  name: string;
  parent: string;
  abstract: boolean;
  modeName: string | undefined;
  /** The name comes from the constructor: read at each `new`. */
  named: boolean;
}

/** Every class that is an editor mode, with the name it enters under. */
function modeClasses(): ModeClass[] {
  const classes = new Map<string, ModeClass>();
  for (const { file, text } of SOURCES) {
    const starts = [...text.matchAll(/^(?:export )?(abstract )?class (\w+)(?:<[^>]*>)? extends (\w+)/gm)];
    starts.forEach((start, i) => {
      const body = text.slice(start.index, starts[i + 1]?.index ?? text.length);
      const declared = /^\s+(?:override )?readonly name(?:: string)? = ([^;]+);/m.exec(body);
      classes.set(start[2]!, {
        file,
        name: start[2]!,
        parent: start[3]!,
        abstract: start[1] !== undefined,
        modeName: declared ? resolved(declared[1]!.trim()) : undefined,
        named: /constructor\(readonly name: string/.test(body),
      });
    });
  }
  const isMode = (cls: ModeClass | undefined): boolean => cls !== undefined && (cls.parent === "EditorMode" || isMode(classes.get(cls.parent)));
  return [...classes.values()].filter((cls) => isMode(cls));
}

function modeLinks(): { links: Link[]; unnamed: string[] } {
  const links: Link[] = [];
  const unnamed: string[] = [];
  for (const mode of modeClasses()) {
    if (mode.abstract) continue;
    if (mode.named) {
      const names = SOURCES.flatMap(({ text }) => [...text.matchAll(new RegExp(`new ${mode.name}\\(("[^"]*"|[A-Z_]+)`, "g"))].map((m) => resolved(m[1]!)));
      if (names.length === 0 || names.includes(undefined)) unnamed.push(`${mode.file}: ${mode.name}`);
      for (const name of names) if (name !== undefined) links.push({ page: `${name}-help`, where: `${mode.file}: new ${mode.name}("${name}")` });
    } else if (mode.modeName === undefined) {
      unnamed.push(`${mode.file}: ${mode.name}`);
    } else {
      links.push({ page: `${mode.modeName}-help`, where: `${mode.file}: ${mode.name}` });
    }
  }
  return { links, unnamed };
}

function manualConfig(): { languages: string[]; pages: string[] } {
  const config = JSON.parse(readFileSync(join(DOC, "manual.json"), "utf8")) as { languages: string[]; pages: Array<{ page: string; children?: unknown[] }> };
  const flat = (entries: Array<{ page: string; children?: unknown[] }>): string[] => entries.flatMap((e) => [e.page, ...flat((e.children ?? []) as typeof entries)]);
  return { languages: config.languages, pages: flat(config.pages) };
}

describe("help links", () => {
  const named = namedLinks();
  const modes = modeLinks();
  const links = [...named.links, ...modes.links];
  const { languages, pages } = manualConfig();

  it("are all read from the sources: every argument and every mode name", () => {
    expect(named.unread).toEqual([]);
    expect(modes.unnamed).toEqual([]);
    // The reading itself: the known dialogs and modes are among the links.
    const pagesLinked = new Set(links.map((link) => link.page));
    for (const page of ["settings-dialog", "backup-and-recovery", "printing", "terrain-editing", "table", "inserting_rails-help", "terrain-sculptor-help", "close-gap-preview-help", "index"]) {
      expect(pagesLinked, page).toContain(page);
    }
  });

  it("name a page of the manual's contents, written in every language", () => {
    const missing: string[] = [];
    for (const link of links) {
      if (!pages.includes(link.page)) missing.push(`${link.page} (${link.where}): not in manual.json`);
      for (const language of languages) {
        if (!existsSync(join(DOC, language, `${link.page}.html`))) missing.push(`${language}/${link.page}.html (${link.where})`);
      }
    }
    expect(missing).toEqual([]);
  });
});
