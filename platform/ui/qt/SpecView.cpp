/*
 * Builds a window's widgets from a table of control specs and ties them to a model through
 * optional callbacks. The constructor makes the controls in table order, chains the tab order,
 * starts watching the focus and fills in the first values. From then on Refresh pulls state out of
 * the binding into the widgets, while widget signals, keys and clicks push the operator's input to
 * the binding's handlers through Invoke. Both directions share one record per control, which also
 * remembers what was shown last, so that a refresh leaves unchanged lists and pictures alone and
 * adds only the new part of a growing text.
 */
#include "platform/ui/qt/SpecView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/ui/qt/CopyAnimation.h"
#include "platform/ui/qt/FixedWindow.h"
#include "platform/ui/qt/JapaneseFont.h"
#include "platform/ui/qt/QtText.h"
#include "platform/ui/qt/WrappedText.h"

namespace {

// The character a key press types, as an edit's key handler takes it; -1 for keys that type
// nothing (arrows, Delete, Tab, shortcuts), which the edit handles by itself.
int KeyCharacter(const QKeyEvent* e) {
    // Tested first, because a shortcut can carry text too and would otherwise be taken for typing.
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return -1;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return '\r';
        case Qt::Key_Backspace: return '\b';
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape: return -1;
        default: break;
    }
    // For the other keys the text of the press decides: none for an arrow or a bare Shift, and a
    // control character anywhere in it rules the whole press out.
    const QString text = e->text();
    if (text.isEmpty()) return -1;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return -1;
    // Two units: a character outside the basic plane, or composed text; outside ASCII either way.
    if (text.size() != 1) return 0x7F;
    return TypedCharacter(text[0].unicode());
}

// The table's face is used only when it is installed; otherwise the Japanese font's family stays,
// rather than whatever the toolkit would substitute. The pixel size replaces the size that came
// with that font.
QFont WindowFont(const FormSpec& spec) {
    QFont font = JapaneseUiFont();
    const QString face = Q(spec.fontFace);
    if (!face.isEmpty() && QFontDatabase::families().contains(face)) font.setFamily(face);
    font.setPixelSize(spec.fontPixels);
    return font;
}

// Tells which kinds get click-only focus when the table leaves them out of the tab order. The
// other kinds must keep the policy they were made with, or a click on a caption or picture could
// take the keyboard away from an edit.
bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
        case ControlKind::Edit:
        case ControlKind::List:
        case ControlKind::RadioGroup:
        case ControlKind::Memo:
        case ControlKind::CheckBox: return true;
        default: return false;
    }
}

}  // namespace

SpecView::SpecView(Form& form, const FormSpec& spec, FormBinding binding, QWidget* parent)
    : FormView(form, parent), spec_(spec), binding_(std::move(binding)) {
    setObjectName(spec_.name);
    if (spec_.frame == FrameKind::Dialog) {
        // CustomizeWindowHint drops the default decorations, so the title, system menu and close
        // button have to be named one by one.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
        setFixedSize(spec_.clientWidth, spec_.clientHeight);
    } else {
        MakeFixedWindow(this, spec_.clientWidth, spec_.clientHeight);
    }
    // Set before the controls are made: they inherit this font, and those without a size of their
    // own are measured with it.
    setFont(WindowFont(spec_));

    made_.reserve(spec_.controls.size());
    // Table order matters: a control's group is looked up by name among those already made.
    for (const ControlSpec& c : spec_.controls) Make(c);
    // Radio groups have no buttons yet at this point; SetItems chains the order again once they
    // do.
    MakeTabOrder();

    // The operator moving the focus (mouse, Tab) is told to the model.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The signal covers the whole application, and its new widget is null when no widget has
        // the focus any more.
        if (!now || now->window() != this) return;
        ShowDefaultButton();
        if (!binding_.OnFocusEntered) return;
        for (const Made& m : made_) {
            // In a radio group the focus lands on one of the buttons, never on the box itself, so
            // a widget inside the box counts as the group.
            const bool hit = m.widget == now || (m.items && m.widget->isAncestorOf(now));
            if (!hit) continue;
            const std::string name = m.spec->name;
            Invoke([this, name] { binding_.OnFocusEntered(name); });
            // The handler may have made the model ask for a focus itself. Taking that as already
            // applied keeps the next refresh from moving the focus once more.
            if (binding_.Focus) appliedFocus_ = binding_.Focus();
            return;
        }
    });

    // During the base constructor a call to Refresh cannot reach this class's override, so the
    // widgets get their first values here.
    Refresh();
}

// The base destructors can still move the focus after this class's members are gone, and Qt would
// cut the connection only at the very end. The watcher reads those members, so it must go first.
SpecView::~SpecView() { disconnect(focusWatch_); }

// Null for an unknown name. Should two controls share a name, the one made later is found.
QWidget* SpecView::Control(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : made_[it->second].widget;
}

// The index is the id SetItems gave the button, counted from 0. Null when the control is no radio
// group or has no button with that index.
QAbstractButton* SpecView::RadioItem(const std::string& group, int index) const {
    auto it = byName_.find(group);
    if (it == byName_.end() || !made_[it->second].items) return nullptr;
    return made_[it->second].items->button(index);
}

// Makes one control with what the table fixes for good; what the model supplies comes later in
// RefreshControl. Most signals are connected only if their handler exists now, so a handler set
// afterwards would not be called.
void SpecView::Make(const ControlSpec& c) {
    QWidget* parent = this;
    // An empty parent name means the window itself. For a control in a group, the position in the
    // table counts from the group's corner.
    if (*c.parent) {
        parent = Control(c.parent);
        if (!parent) throw std::logic_error(std::string("The group ") + c.parent + " of " + c.name + " comes later in " + spec_.name + ".");
    }
    Made m;
    m.spec = &c;
    // The record and the signal handlers below keep this pointer, so the binding's entries must
    // stay where they are as long as the view lives.
    m.binding = binding_.Find(c.name);
    const ControlBinding* b = m.binding;
    const QString caption = Q(c.caption);
    QWidget* w = nullptr;

    switch (c.kind) {
        case ControlKind::Label: {
            if (c.style & TightLines) {
                auto* t = new WrappedText(parent);
                t->setText(QtLines(c.caption));
                w = t;
            } else {
                auto* l = new QLabel(parent);
                // Otherwise Qt would guess the format, and a text that looks like markup would be
                // rendered instead of shown as written.
                l->setTextFormat(Qt::PlainText);
                l->setText(QtLines(c.caption));
                if (c.style & WordWrap) {
                    l->setWordWrap(true);
                    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                }
                w = l;
            }
            break;
        }
        case ControlKind::Button: {
            auto* p = new QPushButton(caption, parent);
            if (b && b->OnClick) connect(p, &QPushButton::clicked, this, [this, b] { Invoke(b->OnClick); });
            w = p;
            break;
        }
        case ControlKind::CheckBox: {
            auto* p = new QCheckBox(caption, parent);
            // clicked comes from the operator or from click(), not from setChecked, so a refresh
            // that sets the mark does not call the handler back.
            if (b && b->OnClick) connect(p, &QCheckBox::clicked, this, [this, b] { Invoke(b->OnClick); });
            w = p;
            break;
        }
        case ControlKind::Edit: {
            auto* e = new QLineEdit(parent);
            // Zero leaves the toolkit's own limit in place.
            if (c.maxLength > 0) e->setMaxLength(c.maxLength);
            if (c.style & Password) {
                e->setEchoMode(QLineEdit::Password);
                e->setStyleSheet("lineedit-password-character: 42");  // "*"
            }
            if (c.style & NoInputMethod) e->setAttribute(Qt::WA_InputMethodEnabled, false);
            e->setReadOnly(c.style & ReadOnly);
            // textEdited, unlike textChanged, stays silent when RefreshControl calls setText, so
            // the model does not hear its own text back.
            if (b && b->OnTextEdited)
                connect(e, &QLineEdit::textEdited, this,
                        [this, b](const QString& text) { Invoke([b, t = S(text)] { b->OnTextEdited(t); }); });
            // eventFilter then sees each key before the edit does and can hold it back.
            if (b && b->OnKeyPress) e->installEventFilter(this);
            w = e;
            break;
        }
        case ControlKind::List: {
            auto* l = new QComboBox(parent);
            l->setEditable(false);
            // activated reports only the operator's choice, including picking the current entry
            // again; setting the index from the model does not raise it.
            if (b && b->OnSelect)
                connect(l, &QComboBox::activated, this, [this, b](int index) { Invoke([b, index] { b->OnSelect(index); }); });
            w = l;
            break;
        }
        case ControlKind::RadioGroup: {
            w = new QGroupBox(caption, parent);
            // Owned by the box and still empty: SetItems adds the buttons with their index as id,
            // which is what idClicked hands to OnSelect.
            m.items = new QButtonGroup(w);
            if (b && b->OnSelect)
                connect(m.items, &QButtonGroup::idClicked, this,
                        [this, b](int index) { Invoke([b, index] { b->OnSelect(index); }); });
            break;
        }
        case ControlKind::GroupBox: w = new QGroupBox(caption, parent); break;
        case ControlKind::Memo: {
            auto* t = new QPlainTextEdit(parent);
            t->setReadOnly(c.style & ReadOnly);
            if (c.style & ScrollBars) {
                t->setLineWrapMode(QPlainTextEdit::NoWrap);
                t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            }
            w = t;
            break;
        }
        case ControlKind::Image: {
            auto* l = new QLabel(parent);
            l->setScaledContents(true);
            w = l;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* p = new QProgressBar(parent);
            p->setTextVisible(false);
            w = p;
            break;
        }
        case ControlKind::Animation: w = new CopyAnimation(parent); break;
    }

    w->setObjectName(c.name);
    if (c.style & Monospace) {
        QFont mono("Monospace");
        mono.setStyleHint(QFont::TypeWriter);
        // The control's own size wins over the window's: with 0 here and 12 for the window, the
        // text is 12 pixels high.
        mono.setPixelSize(c.fontPixels > 0 ? c.fontPixels : spec_.fontPixels);
        w->setFont(mono);
    } else if (c.fontPixels > 0) {
        w->setFont(PixelFont(this, c.fontPixels));
    }
    // One positive dimension is enough to take the rectangle as given. With neither, the control
    // sizes itself to its content, which is why the font has to be set before this.
    if (c.place.width > 0 || c.place.height > 0) {
        w->setGeometry(c.place.left, c.place.top, c.place.width, c.place.height);
    } else {
        w->move(c.place.left, c.place.top);
        w->adjustSize();
    }
    // A control outside the tab order still takes the focus from a click, as on Windows.
    if (TakesFocus(c.kind) && c.tabOrder < 0) w->setFocusPolicy(Qt::ClickFocus);
    m.widget = w;
    // The size before the push is the index the record is about to get.
    byName_[c.name] = made_.size();
    made_.push_back(std::move(m));
}

// Chains the controls by their table number, leaving out negative ones. Numbers 2, 0, -1, 0 give
// the second control, the fourth, then the first: the stable sort keeps equal numbers in table
// order. It can run again at any time, and must after new radio buttons are made, since Qt puts
// new widgets at the end of the chain.
void SpecView::MakeTabOrder() {
    std::vector<const Made*> stops;
    for (const Made& m : made_)
        if (m.spec->tabOrder >= 0) stops.push_back(&m);
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Made* a, const Made* b) { return a->spec->tabOrder < b->spec->tabOrder; });
    QWidget* previous = nullptr;
    for (const Made* m : stops) {
        // A radio group's buttons stand in its place, one after the other.
        QList<QWidget*> chain;
        if (m->items) {
            for (QAbstractButton* item : m->items->buttons()) chain.append(item);
        } else {
            chain.append(m->widget);
        }
        // An empty group adds nothing and leaves the previous stop standing, so its neighbours are
        // linked directly.
        for (QWidget* w : chain) {
            if (previous) setTabOrder(previous, w);
            previous = w;
        }
    }
}

void SpecView::SetItems(Made& m, const std::vector<std::string>& items) {
    // An unchanged list is left alone, which keeps its buttons, and with them the focus, across
    // refreshes.
    if (items == m.shownItems) return;
    m.shownItems = items;
    if (auto* list = qobject_cast<QComboBox*>(m.widget)) {
        // Clearing and refilling moves the current index to -1 and then to the first entry;
        // RefreshControl puts the model's index back afterwards.
        QSignalBlocker quiet(list);
        list->clear();
        for (const std::string& item : items) list->addItem(Q(item));
        return;
    }
    if (!m.items) return;
    // buttons() returns a list of its own, so the group may lose its buttons while the loop runs.
    for (QAbstractButton* old : m.items->buttons()) {
        m.items->removeButton(old);
        delete old;
    }
    const Rect& first = m.spec->itemPlace;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(Q(items[i]), m.widget);
        // With a first top of 20 and a pitch of 18, the third button stands at 20 + 2 * 18 = 56,
        // measured inside the box.
        item->setGeometry(first.left, first.top + m.spec->itemPitch * static_cast<int>(i), first.width, first.height);
        m.items->addButton(item, static_cast<int>(i));
        // A child added to a window already on screen stays hidden until it is shown; under a
        // hidden one it appears along with it.
        if (m.widget->isVisible()) item->show();
    }
    MakeTabOrder();
}

// Each callback is optional, and one that is not set leaves that property as Make or the table
// left it.
void SpecView::RefreshControl(Made& m) {
    const ControlBinding* b = m.binding;
    if (!b) return;
    QWidget* w = m.widget;
    if (b->Enabled) w->setEnabled(b->Enabled());
    if (b->Visible) w->setVisible(b->Visible());
    // Before the switch, because the index set there refers to the new entries.
    if (b->Items) SetItems(m, b->Items());

    switch (m.spec->kind) {
        case ControlKind::Label:
            if (!b->Text) break;
            if (auto* t = qobject_cast<WrappedText*>(w)) {
                t->setText(QtLines(b->Text()));
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                l->setText(QtLines(b->Text()));
                // A label without a size in the table was fitted to its first text and would cut
                // off a longer one.
                if (m.spec->place.width <= 0 && m.spec->place.height <= 0) l->adjustSize();
            }
            break;
        case ControlKind::Button:
        case ControlKind::CheckBox: {
            auto* button = static_cast<QAbstractButton*>(w);
            if (b->Text) button->setText(Q(b->Text()));
            if (b->Checked) button->setChecked(b->Checked());
            break;
        }
        case ControlKind::Edit: {
            auto* e = static_cast<QLineEdit*>(w);
            // Rewriting an unchanged text would move the operator's cursor.
            if (b->Text) {
                const QString text = Q(b->Text());
                if (e->text() != text) e->setText(text);
            }
            if (b->ReadOnly) e->setReadOnly(b->ReadOnly());
            break;
        }
        case ControlKind::List: {
            auto* list = static_cast<QComboBox*>(w);
            if (b->ItemIndex && list->currentIndex() != b->ItemIndex()) list->setCurrentIndex(b->ItemIndex());
            break;
        }
        case ControlKind::RadioGroup: {
            if (!b->ItemIndex || !m.items) break;
            const int index = b->ItemIndex();
            if (QAbstractButton* item = m.items->button(index)) {
                item->setChecked(true);
            } else if (QAbstractButton* checked = m.items->checkedButton()) {
                // An exclusive group refuses to uncheck its checked button. The rule is lifted for
                // a moment so that an index without a button, such as -1, leaves none checked.
                m.items->setExclusive(false);
                checked->setChecked(false);
                m.items->setExclusive(true);
            }
            // The group is one stop of the tab order, as on Windows: its checked button (the
            // first when none is); the arrows move among the buttons.
            const QList<QAbstractButton*> buttons = m.items->buttons();
            QAbstractButton* stop = m.items->checkedButton();
            if (!stop && !buttons.isEmpty()) stop = buttons.front();
            for (QAbstractButton* item : buttons) item->setFocusPolicy(item == stop ? Qt::StrongFocus : Qt::ClickFocus);
            break;
        }
        case ControlKind::Memo: {
            auto* memo = static_cast<QPlainTextEdit*>(w);
            if (b->ReadOnly) memo->setReadOnly(b->ReadOnly());
            if (!b->Text) break;
            // The model's text only grows: add what is new and keep the newest text in view.
            const std::string text = b->Text();
            // Only byte counts are compared, which relies on the model keeping the text already
            // shown. A shorter text means it started over, so the whole text is replaced.
            if (text.size() < m.shownBytes) {
                memo->setPlainText(QtLines(text));
                m.shownBytes = text.size();
            } else if (text.size() > m.shownBytes) {
                // A CR LF may have been split between two appends; never leave a lone CR behind.
                std::size_t from = m.shownBytes;
                std::size_t upTo = text.size();
                // For "ab" and a CR only "ab" goes in and the count stays at 2. When the LF and
                // "cd" have followed, the next piece starts at the CR, and the pair becomes a
                // single line break.
                if (text[upTo - 1] == '\r') --upTo;
                if (upTo > from) {
                    // The operator may have put the cursor elsewhere, and the insertion happens at
                    // the cursor. Appending through the toolkit instead would start a new
                    // paragraph for each piece.
                    memo->moveCursor(QTextCursor::End);
                    memo->insertPlainText(QtLines(text.substr(from, upTo - from)));
                    from = upTo;
                }
                m.shownBytes = from;
            }
            memo->moveCursor(QTextCursor::End);
            memo->ensureCursorVisible();
            break;
        }
        case ControlKind::Image:
            if (b->Image) ShowPicture(m, b->Image());
            break;
        case ControlKind::ProgressBar: {
            if (!b->Progress) break;
            auto* bar = static_cast<QProgressBar*>(w);
            // The bar counts bytes. Qt's bar takes int and shows a busy bar when its range is
            // empty, so large ranges are shown in thousandths and an empty range as an empty bar.
            const ProgressState p = b->Progress();
            if (p.Max <= p.Min) {
                bar->setRange(0, 1);
                bar->setValue(0);
            } else if (p.Max - p.Min > INT_MAX) {
                bar->setRange(0, 1000);
                // Multiplied before dividing, or the whole-number quotient would stay 0 until the
                // end. Position 1,000,000,000 of 4,000,000,000 from a minimum of 0 gives 250.
                bar->setValue(static_cast<int>((p.Position - p.Min) * 1000 / (p.Max - p.Min)));
            } else {
                bar->setRange(static_cast<int>(p.Min), static_cast<int>(p.Max));
                bar->setValue(static_cast<int>(p.Position));
            }
            break;
        }
        case ControlKind::Animation:
            if (b->Active) static_cast<CopyAnimation*>(w)->SetActive(b->Active());
            break;
        case ControlKind::GroupBox: break;
    }
}

void SpecView::ShowPicture(Made& m, const std::string& name) {
    if (name == m.shownImage) return;
    auto* l = static_cast<QLabel*>(m.widget);
    if (name.empty()) {
        l->clear();
        m.shownImage.clear();
        return;
    }
    const QPixmap picture = Picture(name, l->size());
    // A view that cannot draw it yet (while it is still being made) is asked again next time.
    if (picture.isNull()) return;
    l->setPixmap(picture);
    // Noted only once the picture is really on the label, so the comparison at the top speaks of
    // what is in sight.
    m.shownImage = name;
}

void SpecView::Refresh() {
    for (Made& m : made_) RefreshControl(m);
    // Images named by the table alone.
    for (Made& m : made_)
        if (m.spec->kind == ControlKind::Image && !(m.binding && m.binding->Image)) ShowPicture(m, m.spec->caption);
    // While the model waits, nothing here takes input.
    if (binding_.Enabled) setEnabled(binding_.Enabled());
    // After the enabling, since a control in a disabled window counts as disabled and would be
    // passed over. The default button comes last because it depends on both the enabled states and
    // the focus.
    ApplyFocusRequest();
    ShowDefaultButton();
}

void SpecView::ApplyFocusRequest() {
    if (!binding_.Focus) return;
    const FocusRequest wanted = binding_.Focus();
    // What is asked for while the window is hidden or as it shows is the show's own business.
    if (!isVisible()) {
        // Noted as done, so that the first refresh after the show does not pull the focus away
        // from where the show put it.
        appliedFocus_ = wanted;
        return;
    }
    // A request counts once. Without this, each refresh would drag the operator back to the same
    // control.
    if (wanted == appliedFocus_) return;
    // Noted before the control is looked at, so a request naming an unknown or disabled control is
    // dropped, not kept for later.
    appliedFocus_ = wanted;
    QWidget* w = Control(wanted.control);
    if (!w || !w->isEnabled()) return;
    activateWindow();
    w->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && wanted.selectAll) e->selectAll();
}

QWidget* SpecView::InitialFocus() {
    // The model's choice, when it makes one, else the table's.
    for (const std::string& name :
         {binding_.InitialFocus ? binding_.InitialFocus() : std::string(), std::string(spec_.keys.focus)}) {
        QWidget* w = name.empty() ? nullptr : Control(name);
        // isVisibleTo asks whether the control would show with the window, whether or not the
        // window is on screen. When neither name yields a usable control, the null result leaves
        // the choice to the tab order.
        if (w && w->isEnabled() && w->isVisibleTo(this)) return w;
    }
    return nullptr;
}

// Null for an empty name and for a button that is disabled or hidden, so that neither Enter nor
// Escape presses what the operator could not click.
QPushButton* SpecView::UsableButton(const char* name) const {
    auto* b = *name ? Control<QPushButton>(name) : nullptr;
    return b && b->isEnabled() && b->isVisibleTo(this) ? b : nullptr;
}

QPushButton* SpecView::DefaultButton() { return UsableButton(spec_.keys.defaultButton); }

void SpecView::EscapePressed() {
    // The click runs the same handler as the mouse would. Without a usable cancel button, Escape
    // closes the window only if the table says so.
    if (QPushButton* cancel = UsableButton(spec_.keys.cancelButton)) {
        cancel->click();
        return;
    }
    if (spec_.keys.escapeCloses) CloseBox();
}

// A handler in the binding replaces the model's own close handling altogether. Either way
// closeEvent has refused the close, so the window stays until it is hidden.
void SpecView::CloseBox() {
    if (binding_.OnCloseBox)
        Invoke(binding_.OnCloseBox);
    else
        FormView::CloseBox();
}

void SpecView::ShowDefaultButton() {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    // The same choice FormView::event makes for Enter, so the button drawn as default is the one
    // Enter is meant for. It has to be renewed whenever the focus or a button's state changes.
    QPushButton* enter = focused && isAncestorOf(focused) ? focused : DefaultButton();
    // At most one button keeps the mark, and none does when there is no button to press.
    for (const Made& m : made_)
        if (auto* b = qobject_cast<QPushButton*>(m.widget); b && b->isDefault() != (b == enter)) b->setDefault(b == enter);
}

bool SpecView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (const Made& m : made_) {
            if (m.widget != watched || !m.binding || !m.binding->OnKeyPress) continue;
            const int typed = KeyCharacter(static_cast<QKeyEvent*>(event));
            // The edit handles such keys itself, and the handler never hears of them.
            if (typed < 0) return false;
            char key = static_cast<char>(typed);
            const ControlBinding* b = m.binding;
            // The handler swallows the key by setting it to 0; any other value it writes does not
            // change what the edit receives. An Enter that is not swallowed passes through the
            // edit up to the window, where it presses the default button.
            Invoke([b, &key] { b->OnKeyPress(key); });
            // A swallowed key does not reach the edit.
            return key == 0;
        }
    }
    return FormView::eventFilter(watched, event);
}

void SpecView::mousePressEvent(QMouseEvent* event) {
    // Only the window's own area, not a control on it.
    const QPoint at = event->position().toPoint();
    // A press that a label ignores is passed up to the window as well, so the position has to be
    // checked for a child.
    if (binding_.OnMouseDown && !childAt(at)) {
        const Qt::KeyboardModifiers keys = event->modifiers();
        MouseState state;
        state.Shift = keys & Qt::ShiftModifier;
        state.Ctrl = keys & Qt::ControlModifier;
        state.Alt = keys & Qt::AltModifier;
        Invoke([this, state, at] { binding_.OnMouseDown(state, at.x(), at.y()); });
    }
    FormView::mousePressEvent(event);
}

void SpecView::showEvent(QShowEvent* event) {
    FormView::showEvent(event);
    // With any other placement, showing the window again leaves it where it is.
    if (spec_.placement == Placement::CentreEachShow) Centre();
}

void SpecView::Centre() {
    // The work area leaves out bars and docks. For an area of 1920 by 1040 at the origin and a
    // window of 400 by 300, the centres are (959, 519) and (199, 149), so the window goes to (760,
    // 370). Without a screen it is not moved.
    if (QScreen* screen = QApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}
