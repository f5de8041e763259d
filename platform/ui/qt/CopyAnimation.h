#pragma once
// The file-copy animation (of the transfer window): a page flying from one folder to another,
// painted by hand so that it looks the same on every platform.

#include <QTimer>
#include <QWidget>

class CopyAnimation : public QWidget {
    Q_OBJECT
public:
    static constexpr int FrameCount = 36;
    static constexpr int StopFrame = 34;  // shown while the animation is not running

    explicit CopyAnimation(QWidget* parent = nullptr);

    void SetActive(bool active);
    bool Active() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawFolder(class QPainter& p, const QRectF& r);
    void DrawPage(class QPainter& p, const QPointF& center, double tilt);

    QTimer timer_;
    int frame_ = StopFrame;
};
