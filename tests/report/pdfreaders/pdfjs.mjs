// Prints a PDF's text as Firefox's viewer finds and copies it: each page's text items in
// order, a line break where pdf.js ends a line, a form feed after each page.
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";
import { readFileSync } from "node:fs";

const data = new Uint8Array(readFileSync(process.argv[2]));
const pdf = await getDocument({ data, verbosity: 0, disableFontFace: true, useSystemFonts: false }).promise;
let text = "";
for (let number = 1; number <= pdf.numPages; ++number) {
  const page = await pdf.getPage(number);
  const content = await page.getTextContent();
  for (const item of content.items) {
    text += item.str;
    if (item.hasEOL) text += "\n";
  }
  text += "\f";
}
process.stdout.write(text);
