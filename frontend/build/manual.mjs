// The manual of the served tree (dist/doc): every page of every language
// assembled from its content in assets/doc/<code>/<page>.html (an h1 title,
// then sections) into the manual layout (header bar with search and language
// selector, navigation menu, table of contents), the search index per
// language, the two help-window scripts, and the software bill of materials
// with its checksum and its HTML view. The keyboard-shortcuts page gets its
// tables from the command tables and the translation tables, so that it
// always lists the keys the application binds.
import { createHash } from "node:crypto";
import { cpSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { build } from "esbuild";

const SEARCH_SCRIPT = "platform/i18n/manual_search_script.ts";
const PICK_LANGUAGE_SCRIPT = "platform/i18n/pick_language_script.ts";
const COMMANDS_ENTRY = `export { EDITOR_COMMANDS } from "./editor/commands/editor_commands";
export { APPLICATION_COMMANDS } from "./editor/commands/application_commands";
export { displayShortcut, effectiveShortcut } from "./editor/commands/shortcut_keys";`;
/** Where a page's content asks for the shortcut tables. */
export const SHORTCUT_TABLES_MARK = "<!-- shortcut tables -->";
/** The scopes in the order the page lists them; "*" is the commands that work everywhere. */
const SCOPE_ORDER = ["*", "navigation", "inserting_rails", "dragging_elements", "rotation", "translate"];

const ENTITIES = { amp: "&", lt: "<", gt: ">", quot: '"', "#39": "'", nbsp: " " };

function escapeHtml(text) {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;").replaceAll('"', "&quot;");
}

/** The text of some markup: tags dropped, entities decoded, white space collapsed. */
export function plainText(html) {
  return html
    .replace(/<[^>]*>/g, " ")
    .replace(/&(amp|lt|gt|quot|#39|nbsp);/g, (_, name) => ENTITIES[name])
    .replace(/\s+/g, " ")
    .trim();
}

/** A page's title, its section headings (with ids) and the content with ids on every h2. */
export function parsePage(html, where) {
  const title = /^\s*<h1>([\s\S]*?)<\/h1>/.exec(html);
  if (title === null) throw new Error(`manual: ${where} must begin with its <h1> title`);
  let count = 0;
  const sections = [];
  const body = html.slice(title[0].length).replace(/<h2(?: id="([^"]*)")?>([\s\S]*?)<\/h2>/g, (_, id, heading) => {
    const sectionId = id ?? `section-${++count}`;
    sections.push({ id: sectionId, heading: plainText(heading) });
    return `<h2 id="${sectionId}">${heading}</h2>`;
  });
  const headings = [...body.matchAll(/<h[23][^>]*>([\s\S]*?)<\/h[23]>/g)].map((match) => plainText(match[1]));
  const prose = plainText(body.replace(/<h[23][^>]*>[\s\S]*?<\/h[23]>/g, " "));
  return { title: plainText(title[1]), titleHtml: title[1], sections, body, headings, prose };
}

function navigation(entries, titles, current) {
  const items = entries.map((entry) => {
    const here = entry.page === current ? ' class="current" aria-current="page"' : "";
    const children = entry.children?.length ? `<ul class="submenu">${navigation(entry.children, titles, current)}</ul>` : "";
    return `<li><a href="${entry.page}.html"${here}>${escapeHtml(titles.get(entry.page) ?? entry.page)}</a>${children}</li>`;
  });
  return items.join("");
}

function flatPages(entries) {
  return entries.flatMap((entry) => [entry.page, ...flatPages(entry.children ?? [])]);
}

/** The whole page in the manual layout. */
export function manualPage({ language, page, parsed, config, titles, languages }) {
  const ui = config.ui[language] ?? config.ui.en;
  const alternates = languages
    .filter((code) => code !== language)
    .map((code) => `<link rel="alternate" hreflang="${code}" href="../${code}/${page}.html">`)
    .join("\n");
  const selector = languages
    .map((code) => {
      const here = code === language ? ' aria-current="true"' : "";
      return `<a href="../${code}/${page}.html" hreflang="${code}" lang="${code}"${here}>${escapeHtml(config.languageNames[code] ?? code)}</a>`;
    })
    .join("");
  const toc = parsed.sections.length
    ? `<nav class="toc"><h2 class="toc-title">${escapeHtml(ui.contents)}</h2><ol>${parsed.sections
        .map((s) => `<li><a href="#${s.id}">${escapeHtml(s.heading)}</a></li>`)
        .join("")}</ol></nav>`
    : "";
  return `<!doctype html>
<html lang="${language}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(parsed.title)} — ${escapeHtml(ui.manual)}</title>
${alternates}
<link rel="stylesheet" href="../styles/manual.css">
<link rel="stylesheet" href="../styles/icons.css">
<script src="../scripts/search.js" defer></script>
</head>
<body class="quarn5 manual">
<header class="manualbar">
<a class="brand" href="index.html">Quarn 5</a>
<div class="manualsearch">
<input id="searchfield" type="search" placeholder="${escapeHtml(ui.search)}" data-empty="${escapeHtml(ui.empty)}" aria-label="${escapeHtml(ui.search)}">
<ul id="searchresults"></ul>
</div>
<nav class="languageselect" aria-label="${escapeHtml(ui.languages)}">${selector}</nav>
</header>
<div class="manuallayout">
<nav class="manualmenu"><ul>${navigation(config.pages, titles, page)}</ul></nav>
<main class="manualcontent">
<h1>${parsed.titleHtml}</h1>
${toc}
${parsed.body.trim()}
</main>
</div>
</body>
</html>
`;
}

/** The command tables and the display form of shortcuts, read from the application's sources. */
export async function loadCommandTables(root) {
  const result = await build({ stdin: { contents: COMMANDS_ENTRY, resolveDir: root, loader: "ts" }, bundle: true, format: "esm", write: false, logLevel: "error" });
  const module = await import(`data:text/javascript;base64,${Buffer.from(result.outputFiles[0].text).toString("base64")}`);
  return {
    commands: [...module.EDITOR_COMMANDS, ...module.APPLICATION_COMMANDS],
    // As menus and tooltips show it away from a Mac: the effective form ("Escape" reads "Esc", "mod" reads "Ctrl").
    displayShortcut: (key) => module.displayShortcut(module.effectiveShortcut(key, "other") ?? key, "other"),
  };
}

/**
 * The shortcut tables of one language: a section per scope with a row per
 * command that has keys (developer commands left out), its text under
 * "settings-dialog/" + id in the language's table (the English description
 * when the table lacks it), the scope's heading under
 * "settings-dialog/group:keyboard." + scope.
 */
export function shortcutTables({ commands, displayShortcut }, appTable, ui) {
  const text = (key, fallback) => appTable?.[key]?.text || fallback;
  const scopes = new Map();
  for (const command of commands) {
    if (command.keys.length === 0 || command.developerOnly) continue;
    const scope = command.mode ?? "*";
    if (!SCOPE_ORDER.includes(scope)) throw new Error(`manual: the shortcut tables have no place for the scope "${scope}" of "${command.id}"`);
    if (!scopes.has(scope)) scopes.set(scope, []);
    scopes.get(scope).push(command);
  }
  return SCOPE_ORDER.filter((scope) => scopes.has(scope))
    .map((scope) => {
      const heading = scope === "*" ? ui.shortcutsEverywhere : text(`settings-dialog/group:keyboard.${scope}`, scope);
      const rows = scopes
        .get(scope)
        .map((command) => {
          const keys = command.keys.map((key) => `<kbd>${escapeHtml(displayShortcut(key))}</kbd>`).join(" ");
          return `<tr><td>${escapeHtml(text(`settings-dialog/${command.id}`, command.description))}</td><td>${keys}</td></tr>`;
        })
        .join("\n");
      return `<h2 id="scope-${scope === "*" ? "everywhere" : scope}">${escapeHtml(heading)}</h2>
<table class="shortcuts"><thead><tr><th>${escapeHtml(ui.shortcutsCommand)}</th><th>${escapeHtml(ui.shortcutsKeys)}</th></tr></thead>
<tbody>
${rows}
</tbody></table>`;
    })
    .join("\n");
}

async function bundleScript(root, entry, out) {
  await build({ entryPoints: [join(root, entry)], bundle: true, format: "iife", target: "es2022", minify: true, outfile: out, logLevel: "error" });
}

/** The CycloneDX document of the shipped components, its checksum file and its HTML view. */
function buildBillOfMaterials(legalSource, legalOut, buildDate, version) {
  const source = join(legalSource, "components.json");
  if (!existsSync(source)) return;
  const components = JSON.parse(readFileSync(source, "utf8"));
  const bom = {
    bomFormat: "CycloneDX",
    specVersion: "1.5",
    version: 1,
    metadata: { timestamp: `${buildDate.replace(" ", "T")}:00Z`, component: { type: "application", name: "Quarn5", version } },
    components: components.map((c) => ({
      type: "library",
      name: c.name,
      version: c.version,
      licenses: [{ license: { id: c.license } }],
      ...(c.purl ? { purl: c.purl } : {}),
      description: c.description,
    })),
  };
  const json = `${JSON.stringify(bom, null, 2)}\n`;
  writeFileSync(join(legalOut, "sbom.cdx.json"), json);
  writeFileSync(join(legalOut, "sbom.cdx.json.sha256"), `${createHash("sha256").update(json).digest("hex")}  sbom.cdx.json\n`);
  const rows = components
    .map((c) => `<tr><td>${escapeHtml(c.name)}</td><td>${escapeHtml(c.version)}</td><td>${escapeHtml(c.license)}</td><td>${escapeHtml(c.description)}</td></tr>`)
    .join("\n");
  writeFileSync(
    join(legalOut, "sbom.html"),
    `<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>Software Bill of Materials (SBOM) — Quarn 5</title><link rel="stylesheet" href="../styles/manual.css"></head>
<body class="quarn5 manual legal">
<main class="manualcontent">
<h1>Software Bill of Materials (SBOM)</h1>
<p>The components Quarn 5 ${escapeHtml(version)} is built with. The machine-readable form is <a href="sbom.cdx.json">sbom.cdx.json</a> (CycloneDX 1.5, SHA-256 in <a href="sbom.cdx.json.sha256">sbom.cdx.json.sha256</a>).</p>
<table><thead><tr><th>Component</th><th>Version</th><th>Licence</th><th>Used for</th></tr></thead>
<tbody>
${rows}
</tbody></table>
</main>
</body>
</html>
`,
  );
}

/** Writes dist/doc from assets/doc. */
export async function buildManual({ root, sourceFolder, distFolder, buildDate, version, translationsFolder = join(sourceFolder, "..", "i18n") }) {
  const out = join(distFolder, "doc");
  const commandTables = await loadCommandTables(root);
  const config = JSON.parse(readFileSync(join(sourceFolder, "manual.json"), "utf8"));
  const languages = config.languages.filter((code) => existsSync(join(sourceFolder, code)));
  const pages = flatPages(config.pages);
  const skipped = new Set([...languages, "manual.json"]);
  mkdirSync(out, { recursive: true });
  for (const entry of readdirSync(sourceFolder)) {
    if (skipped.has(entry)) continue;
    cpSync(join(sourceFolder, entry), join(out, entry), { recursive: true, filter: (path) => !path.endsWith("components.json") });
  }
  for (const language of languages) {
    const parsedPages = new Map();
    for (const page of pages) {
      const file = join(sourceFolder, language, `${page}.html`);
      if (!existsSync(file)) throw new Error(`manual: ${language}/${page}.html is missing`);
      let content = readFileSync(file, "utf8");
      if (content.includes(SHORTCUT_TABLES_MARK)) {
        const tables = JSON.parse(readFileSync(join(translationsFolder, `${language}.json`), "utf8"));
        content = content.replace(SHORTCUT_TABLES_MARK, shortcutTables(commandTables, tables.app, config.ui[language] ?? config.ui.en));
      }
      parsedPages.set(page, parsePage(content, `${language}/${page}.html`));
    }
    const titles = new Map([...parsedPages].map(([page, parsed]) => [page, parsed.title]));
    mkdirSync(join(out, language), { recursive: true });
    const documents = [];
    for (const [page, parsed] of parsedPages) {
      writeFileSync(join(out, language, `${page}.html`), manualPage({ language, page, parsed, config, titles, languages }));
      documents.push({ url: `${page}.html`, title: parsed.title, headings: parsed.headings, text: parsed.prose });
    }
    writeFileSync(join(out, language, "search-index.json"), `${JSON.stringify({ documents })}\n`);
  }
  mkdirSync(join(out, "scripts"), { recursive: true });
  await bundleScript(root, SEARCH_SCRIPT, join(out, "scripts", "search.js"));
  await bundleScript(root, PICK_LANGUAGE_SCRIPT, join(out, "scripts", "pick-language.js"));
  if (existsSync(join(sourceFolder, "legal"))) buildBillOfMaterials(join(sourceFolder, "legal"), join(out, "legal"), buildDate, version);
  return { languages, pages };
}
