// HTML escaping for texts put into markup, and decoding of character entities.

/** Escapes & < > for element content. */
export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/** Escapes & < > " ' for attribute values. */
export function escapeHtmlAttribute(text: string): string {
  return escapeHtml(text).replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

const LATIN1_LETTERS =
  "Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml " +
  "ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig " +
  "agrave aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml " +
  "eth ntilde ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";

const NAMED: ReadonlyMap<string, string> = new Map<string, string>([
  ["amp", "&"], ["lt", "<"], ["gt", ">"], ["quot", '"'], ["apos", "'"],
  ["nbsp", "\u00a0"], ["shy", "\u00ad"], ["copy", "\u00a9"], ["reg", "\u00ae"], ["deg", "\u00b0"],
  ["middot", "\u00b7"], ["sect", "\u00a7"], ["para", "\u00b6"], ["euro", "\u20ac"], ["bull", "\u2022"],
  ["lsquo", "\u2018"], ["rsquo", "\u2019"], ["sbquo", "\u201a"], ["ldquo", "\u201c"], ["rdquo", "\u201d"],
  ["bdquo", "\u201e"], ["laquo", "\u00ab"], ["raquo", "\u00bb"], ["ndash", "\u2013"], ["mdash", "\u2014"],
  ["hellip", "\u2026"], ["trade", "\u2122"],
  ...LATIN1_LETTERS.split(" ").map((name, i): [string, string] => [name, String.fromCharCode(0xc0 + i)]),
]);

/**
 * Decodes the five XML entities, numeric entities up to 1,114,111 and the common
 * named ones; anything else is left as written.
 */
export function decodeEntities(text: string): string {
  return text.replace(/&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);/g, (whole, body: string) => {
    if (body.startsWith("#")) {
      const code = body[1] === "x" || body[1] === "X" ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
      return code <= 1114111 ? String.fromCodePoint(code) : whole;
    }
    return NAMED.get(body) ?? whole;
  });
}
