#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <vector>

#include "results/results_document.hpp"

class QTextEdit;

namespace quadrix {

/// Selection background of the results panel, by the region the press fell in.
inline constexpr const char* SELECT_DEFAULT_BG = "#99c2ff";
inline constexpr const char* SELECT_SLOPE_BG = "#c8ffc8";
inline constexpr const char* SELECT_ZERO_BG = "#fff4a8";

/// Replaces the view's whole text by `runs`, each in the character format of its style (the
/// style's name is kept in the format, so a pointer position can be traced back to its style),
/// scrolls to the first line and gives the focused view its default selection colour again.
void write_results(QTextEdit* view, const std::vector<StyledRun>& runs);

/// The style name of the character under `viewport_pos` (a point of the view's viewport); past
/// the end of a line that is the line's end; empty for unstyled text.
QString style_at(const QTextEdit* view, QPoint viewport_pos);

/// The selection colour for a press on text of `style`: f's slope list pale green, its zero list
/// pale yellow, everything else pale blue.
const char* selection_color_for(const QString& style);

/// The results panel's own reactions, on top of the text view's: a left press sets the selection
/// colour by region, Ctrl+C puts exactly the selected text on the clipboard.
class ResultsPanelBehaviour : public QObject {
    Q_OBJECT

  public:
    /// Installs itself on `view` (and its viewport); owned by the view.
    explicit ResultsPanelBehaviour(QTextEdit* view);

  signals:
    /// The selection went to the clipboard.
    void copied();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void set_selection_background(const QColor& colour);
    QTextEdit* view_;
};

}  // namespace quadrix
