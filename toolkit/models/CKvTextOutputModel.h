#pragma once
// A component whose text may be painted by a painter object instead of the component itself.

class CKvTextPainter;

class CKvTextOutputModel {
public:
    CKvTextOutputModel() = default;
    // Deletes the painter when the model owns it.
    virtual ~CKvTextOutputModel();
    CKvTextOutputModel(const CKvTextOutputModel&) = delete;
    CKvTextOutputModel& operator=(const CKvTextOutputModel&) = delete;

    // Keeps painter and the owning flag; a previous painter is not deleted. Returns painter.
    virtual CKvTextPainter* SetTextPainter(CKvTextPainter* painter, bool owns);
    virtual CKvTextPainter* GetTextPainter();
    bool OwnsTextPainter() const { return m_ownsPainter; }

private:
    CKvTextPainter* m_painter = nullptr;
    bool m_ownsPainter = false;
};
