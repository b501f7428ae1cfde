#ifndef CALVIX_ACCOUNTBALANCE_H
#define CALVIX_ACCOUNTBALANCE_H

#include <Calvix/calvix_export.h>
#include <Calvix/parser.h>

#include <QSharedDataPointer>
#include <QString>

namespace Calvix
{
class AccountBalancePrivate;

/**
 * The current user's balance, as the server's texts.
 *
 * Thread safety: reentrant; a value, implicitly shared with an atomic count; copies may go to
 * other threads, one object must not be written from two threads at once.
 */
class CALVIX_EXPORT AccountBalance
{
public:
    class Parser;

    /// An empty AccountBalance with every field at its default.
    AccountBalance();
    /// Shares the record of other; the first change to either copy detaches it.
    AccountBalance(const AccountBalance &other);
    /// Takes over the record of other, which may then only be assigned to or destroyed.
    AccountBalance(AccountBalance &&other) noexcept;
    /// Shares the record of other.
    AccountBalance &operator=(const AccountBalance &other);
    /// Swaps records with other.
    AccountBalance &operator=(AccountBalance &&other) noexcept
    {
        swap(other);
        return *this;
    }
    /// Drops this copy's share of the record.
    ~AccountBalance();
    /// Swaps the records of this object and other; never fails.
    void swap(AccountBalance &other) noexcept { d.swap(other.d); }

    /// The amount exactly as sent; it is not read as a number.
    QString balance() const;
    /// Sets balance().
    void setBalance(const QString &balance);
    /// The currency of balance().
    QString currency() const;
    /// Sets currency().
    void setCurrency(const QString &currency);

private:
    QSharedDataPointer<AccountBalancePrivate> d;
};

/**
 * Reads a "person" item; "balance" and "currency" are taken from anywhere after it in the reply.
 *
 * Thread safety: reentrant; one reader per reply, used in one thread; readers in different
 * threads are independent.
 */
class CALVIX_EXPORT AccountBalance::Parser : public Calvix::Parser<AccountBalance>
{
public:
    QStringList xmlElement() const override;
    AccountBalance parseXml(QXmlStreamReader &xml) override;
};

} // namespace Calvix

Q_DECLARE_SHARED(Calvix::AccountBalance)

#endif
