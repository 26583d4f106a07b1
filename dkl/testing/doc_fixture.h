// A document window over a demo invoice for the document tests: the window library is compiled
// here from a resource script (header panel with bound widgets, two panel lists over the invoice's
// lines, a detail panel), the classes are registered and FIN is connected.
#pragma once

#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/kittest.h"
#include "wkres/appwin/dwin.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/wkres_access.h"

// Compiles a small invoice window library, registers the widget classes it needs and connects to
// the demo host, so that a test can work on a real document window. SetUp leaves the main window
// in win_ and the host session in session_, which the other helpers rely on. OpenInvoice builds a
// document window under win_, HeaderLine and Field read what that window's document holds, and
// HostLines reads the same invoice through a separate document to show what has reached the host.
// TearDown closes the document windows before the main window is destroyed.
class DocFixture : public DeskFixture {
protected:
    // Lines and Lines2 name each other as alternative views of the same DOCD component, and Lines
    // names LineDetail as its details. NOTE is a single widget, while NOTE_stxt lists three
    // fields, NOTE1 to NOTE3.
    static constexpr const char* kInvRc = R"(module INV
window Win1 : DWIN {
    title = "Invoice"
    width = 600
    height = 500
    DPanl Header {
        CompName = "DOCH"
        x = 0 y = 0 width = 600 height = 60
        CTEd VEND_NUM { maxchars = 10 }
        CTEd CODE { maxchars = 5 }
        CTEd AMOUNT { maxchars = 8 align = 2 }
        CTEd NOTE { }
        CTEd REMARK { options = 2 }
        CMTEd MEMO { tabWidth = 4 }
        CMTEd MEMO2 { maxchars = 20 }
        CCBut PAID { OnValue = "Y" OffValue = "N" OnLabel = "Paid" }
        CCBut LOCKED { OnValue = "Y" OffValue = "N" QUORFlags = 2 text = "Locked" }
        ccbox TERMS { items = ("Cash", "Cash on delivery", "Bank") ItemOnValue = ("A", "AB", "B") }
    }
    PnLst Lines {
        Component = "DOCD"
        AltViews = ("INV.Win1.Lines2")
        Details = ("INV.Win1.LineDetail")
        x = 0 y = 60 width = 600 height = 120
        Panel Row { x = 0 y = 0 width = 600 height = 20 CTEd LINE_AMT { } CTEd DESCR { } CTEd ACCOUNT { } }
    }
    PnLst Lines2 {
        Component = "DOCD"
        AltViews = ("INV.Win1.Lines")
        x = 0 y = 200 width = 600 height = 100
        Panel Row2 { x = 0 y = 0 width = 600 height = 20 CTEd DESCR { } }
    }
    DPanl LineDetail {
        CompName = "DOCD"
        x = 0 y = 320 width = 600 height = 40
        CTEd DESCR { }
    }
}
strings NOTE_stxt { items = ("NOTE1", "NOTE2", "NOTE3") }
strings VEND_NUM_lkup { items = ("VENDOR") }
)";

    void SetUp() override {
        DeskFixture::SetUp();
        // The classes are registered before the library that uses them is loaded and its windows
        // are built.
        for (int (*install)() : {DWIN_Install, PNLST_Install, CTED_Install, CMTED_Install, CCBUT_Install, CCBOX_Install,
                                 DPANL_Install})
            ASSERT_EQ(install(), 1);
        // Gives the host the header fields the widgets are bound to. The lengths follow the
        // script: CODE has 5 as its maxchars, and TERMS has 2 for its longest stored value, AB.
        rlx::RunHostScript(
            "INSERT INTO document_fields VALUES ('INV', 'DOCH', 'CODE', 'C', 5), ('INV', 'DOCH', 'AMOUNT', 'C', 8),"
            " ('INV', 'DOCH', 'NOTE1', 'C', 60), ('INV', 'DOCH', 'NOTE2', 'C', 60), ('INV', 'DOCH', 'NOTE3', 'C', 60),"
            " ('INV', 'DOCH', 'PAID', 'C', 1), ('INV', 'DOCH', 'LOCKED', 'C', 1), ('INV', 'DOCH', 'TERMS', 'C', 2),"
            " ('INV', 'DOCH', 'MEMO', 'C', 60), ('INV', 'DOCH', 'MEMO2', 'C', 20);\n");
        LoadLibrary(kInvRc, "INV.DAT");
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        session_ = ConnectFin();
    }

    void TearDown() override {
        // Counts down, because closing a window shortens the list and would shift the ones still
        // to come. The main window is skipped and destroyed below.
        for (int i = WIN_GetCount(); i >= 1; --i)
            if (void* w = WIN_GetNth(i); w != win_ && DWIN_IsDWin(w)) WIN_Close(w);
        // The desktop gets the base fixture's main window back before win_ is destroyed, so it
        // does not point to a window that has gone.
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }

    void LoadLibrary(const char* script, const char* file) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string lib = os::JoinPath(dir_, file);
        ASSERT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
    }

    // Builds a key with no batch part: the first 17 bytes stay zero, the type starts at 17, the
    // second part at 22 and the number at 27. InvoiceKey("1001") fills bytes 27 to 30, and the
    // rest stays zero.
    static std::string InvoiceKey(const char* number) {
        std::string key(RLX_DOCKEY_SIZE, '\0');
        key.replace(17, 3, "INV");
        key.replace(22, 2, "AP");
        key.replace(27, std::string(number).size(), number);
        return key;
    }

    // The invoice's window, created (its lists bound to the lines).
    void* OpenInvoice(const char* number) {
        DTIDOC doc = DtiCreateDocument(session_, InvoiceKey(number).c_str());
        EXPECT_NE(doc, nullptr);
        EXPECT_EQ(DtiOpenDocument(doc, 1), 0);
        void* win = DWIN_LoadDoc(doc, win_, "FIN", 0);
        // The diagnostics and the journal are collected only when this check fails.
        EXPECT_NE(win, nullptr) << kit::DiagnosticText() << [] {
            std::string j;
            for (const std::string& line : kit::Journal()) j += line + "\n";
            return j;
        }();
        if (!win) {
            // Without a window nothing else holds the document, so it is destroyed here.
            DtiDestroyDocument(&doc);
            return nullptr;
        }
        WIN_Init(win);
        DWIN_PutLabelOnDocWin(win, doc);
        return win;
    }

    // The number of DOCD lines the host holds for the invoice, read through a new document.
    int HostLines(const char* number, std::string* descriptions = nullptr) {
        DTIDOC doc = DtiCreateDocument(session_, InvoiceKey(number).c_str());
        // Returns -1 when the invoice cannot be opened, which keeps it apart from an invoice with
        // 0 lines.
        if (!doc || DtiOpenDocument(doc, 1) != 0) return -1;
        DTICOMP comp = nullptr;
        int n = DtiGetComponent(doc, &comp, "DOCD", nullptr) == 0 && comp ? DtiGetNumLines(comp) : 0;
        // Adds to the caller's string without clearing it, each description followed by a bar: two
        // lines A and B give "A|B|".
        for (int i = 0; descriptions && i < n; ++i) {
            DTILINE line = nullptr;
            char value[RLX_FIELD_BUFFER_SIZE] = "";
            DtiGetNthLine(comp, &line, i, nullptr);
            DtiGetField(line, "DESCR", value, nullptr);
            *descriptions += std::string(value) + "|";
        }
        DtiDestroyDocument(&doc);
        return n;
    }

    static DTILINE HeaderLine(void* win) {
        DTICOMP comp = nullptr;
        DtiGetComponent(DWIN_GetDoc(win), &comp, "DOCH", nullptr);
        return comp;   // the header's fields are the component's
    }

    static std::string Field(DTILINE line, const char* name) {
        // Starts empty, so a read that writes nothing gives an empty string.
        char value[RLX_FIELD_BUFFER_SIZE] = "";
        DtiGetField(line, name, value, nullptr);
        return value;
    }

    QUORSESSION session_ = nullptr;
    void* win_ = nullptr;
};
