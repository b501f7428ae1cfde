#include "accountbalance.h"
#include "itemreader_p.h"
#include "valuetype_p.h"

namespace Calvix
{
class AccountBalancePrivate : public QSharedData
{
public:
    QString balance;
    QString currency;
};

CALVIX_VALUE_TYPE_MEMBERS(AccountBalance)
CALVIX_PROPERTY(AccountBalance, QString, balance, setBalance)
CALVIX_PROPERTY(AccountBalance, QString, currency, setCurrency)

namespace
{
using namespace Reading;
const ChildRule<AccountBalancePrivate> balanceChildren[] = {
    {u"balance", text<&AccountBalancePrivate::balance>},
    {u"currency", text<&AccountBalancePrivate::currency>},
};
// The balance is not closed by an end tag: the rest of the reply is read.
const auto balanceFormat = ItemFormat<AccountBalancePrivate>({u"person"}, balanceChildren).endingAtEndOfInput();
} // namespace

CALVIX_TABLE_PARSER(AccountBalance, balanceFormat)

} // namespace Calvix
