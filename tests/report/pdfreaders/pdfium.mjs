// Prints a PDF's text as Chromium's viewer gives it (PDFium's text page), a form feed after
// each page.
import { init } from "@embedpdf/pdfium";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const wasmBinary = readFileSync(require.resolve("@embedpdf/pdfium/pdfium.wasm"));
const pdfium = await init({ wasmBinary });
pdfium.FPDF_InitLibrary();
const data = readFileSync(process.argv[2]);
const bytes = pdfium.pdfium.wasmExports.malloc(data.length);
pdfium.pdfium.HEAPU8.set(data, bytes);
const document = pdfium.FPDF_LoadMemDocument(bytes, data.length, "");
if (!document) {
  process.stderr.write("PDFium cannot open " + process.argv[2] + "\n");
  process.exit(1);
}
let text = "";
for (let number = 0; number < pdfium.FPDF_GetPageCount(document); ++number) {
  const page = pdfium.FPDF_LoadPage(document, number);
  const textPage = pdfium.FPDFText_LoadPage(page);
  const count = pdfium.FPDFText_CountChars(textPage);
  const buffer = pdfium.pdfium.wasmExports.malloc((count + 1) * 2);
  pdfium.FPDFText_GetText(textPage, 0, count, buffer);
  text += pdfium.pdfium.UTF16ToString(buffer) + "\f";
  pdfium.pdfium.wasmExports.free(buffer);
  pdfium.FPDFText_ClosePage(textPage);
  pdfium.FPDF_ClosePage(page);
}
process.stdout.write(text);
