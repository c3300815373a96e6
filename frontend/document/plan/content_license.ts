// The licence of a plan's content: the plan property `license` holds one of
// three Creative Commons licences or nothing (all rights reserved); any other
// text reads as nothing. Each licence has its label and the address of its
// published text; nothing links to the Creative Commons start page.
import { tr } from "../../platform/i18n/page_translator";
import type { Properties } from "./properties";

export const CONTENT_LICENSES = ["cc0", "cc-by", "cc-by-sa"] as const;
export type ContentLicense = (typeof CONTENT_LICENSES)[number];

const LABELS: Readonly<Record<ContentLicense, string>> = {
  cc0: "CC0 (Public Domain)",
  "cc-by": "CC BY 4.0",
  "cc-by-sa": "CC BY-SA 4.0",
};

const ADDRESSES: Readonly<Record<ContentLicense, string>> = {
  cc0: "https://creativecommons.org/publicdomain/zero/1.0/",
  "cc-by": "https://creativecommons.org/licenses/by/4.0/",
  "cc-by-sa": "https://creativecommons.org/licenses/by-sa/4.0/",
};

const START_PAGE = "https://creativecommons.org/";

/** The licence a stored text names; nothing for an empty or unknown text. */
export function contentLicenseOf(text: string | undefined): ContentLicense | undefined {
  return CONTENT_LICENSES.find((id) => id === text);
}

/** The licence of the plan's content; nothing when the plan names none of the three. */
export function planContentLicense(properties: Properties): ContentLicense | undefined {
  return contentLicenseOf(properties.license());
}

/** The licence's label ("CC BY 4.0", …); empty for nothing. */
export function contentLicenseLabel(license: ContentLicense | undefined): string {
  return license === undefined ? "" : tr(`content-license/${license}`, LABELS[license]);
}

/** The address of the licence's published text; the Creative Commons start page for nothing. */
export function contentLicenseAddress(license: ContentLicense | undefined): string {
  return license === undefined ? START_PAGE : ADDRESSES[license];
}
