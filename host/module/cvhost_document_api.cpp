/*
 * Looks up each document handle it is given in the registry and renders text afresh on every
 * request into the document's single text member, so a JSON request and a summary request for one
 * document overwrite each other.
 */
#include "host/module/cvhost_document_api.h"

#include "host/module/document_writer.h"
#include "host/module/registry.h"

using namespace cvhost;

CVDocHandle cvhost_CreateDocument(void) { return ToHandle(Registry::Get().CreateDocument()); }

void cvhost_DestroyDocument(CVDocHandle doc) {
    if (Document* d = AsDocument(doc))
        Registry::Get().DestroyDocument(d);
}

const char* cvhost_DocumentJson(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    if (d == nullptr)
        return "";
    d->text = DocumentToJson(*d);
    return d->text.c_str();
}

const char* cvhost_DocumentSummary(CVDocHandle doc) {
    Document* d = AsDocument(doc);
    if (d == nullptr)
        return "";
    d->text = DescribeDocument(*d);
    return d->text.c_str();
}
